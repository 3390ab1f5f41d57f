// The headless window: controls held in memory in template order, changed by the framework
// through the DialogPeer calls and read back by tests. The keyboard and mouse are in
// headless_input.cpp.

#include <algorithm>
#include <utility>

#include "platform/afx/dialog.h"
#include "platform/afx/dialog_manager.h"
#include "platform/afx/headless/headless_backend.h"
#include "platform/basics/ascii.h"

namespace afx::headless {
namespace {

// Dialog units become pixels through the dialog font's average character (7 x 13 pixels for
// an 8 pt font): four units across a character, eight down.
constexpr int kCharWidth = 7;
constexpr int kCharHeight = 13;

}  // namespace

// Copies the template's controls in order, so an index into controls_ is the same index the dialog
// manager's ControlState list uses; template_ is held by reference, so the DialogTemplate must
// outlive this dialog.
HeadlessDialog::HeadlessDialog(HeadlessBackend& backend, const DialogTemplate& dialog,
                               DialogSink& sink)
    : backend_(backend), template_(dialog), sink_(sink) {
    for (const ControlTemplate& control : dialog.controls) {
        // A control starts enabled unless its template carries kStyleDisabled; checks start at 0
        // and combo lists start empty.
        controls_.push_back({.tmpl = control,
                             .text = control.text,
                             .enabled = (control.style & kStyleDisabled) == 0,
                             .description = {},
                             .items = {},
                             .itemDescriptions = {}});
    }
}

HeadlessDialog::~HeadlessDialog() {
    // The pointer is cleared only when it still names this dialog, so destroying a dialog that is
    // not current leaves the current one in place.
    if (backend_.current_ == this) backend_.current_ = nullptr;
}

HeadlessDialog::Control* HeadlessDialog::Find(int id) {
    // The cast only removes the const that std::as_const added to this non-const object.
    return const_cast<Control*>(std::as_const(*this).Find(id));
}

// Controls numbered -1 are never addressed by number.
const HeadlessDialog::Control* HeadlessDialog::Find(int id) const {
    if (id == -1) return nullptr;
    // The first control with the id wins, so a later control with the same id is never found.
    for (const Control& control : controls_) {
        if (control.tmpl.id == id) return &control;
    }
    return nullptr;
}

// --- The modal run.

int HeadlessDialog::RunModal() {
    // The dialog that was current is saved so one opened from a driver nests: the outer dialog
    // becomes current again when this one returns.
    HeadlessDialog* const outer = backend_.current_;
    backend_.current_ = this;
    ended_ = false;
    // Initial focus is set only when OnPeerInit returns true and has not already ended the dialog;
    // a false return keeps whatever focus the init code chose.
    if (sink_.OnPeerInit() && !ended_) {
        focusIndex_ = -1;
        Carry(FirstFocus(States()));
    }
    // A copy: the driver may replace itself for a dialog it opens.
    if (const auto driver = backend_.driver_; !ended_ && driver) driver(*this);
    // A driver that leaves the dialog open first has Cancel sent as a command, so the program's
    // own Cancel handling runs; only if that leaves it open is it ended by force.
    if (!ended_) sink_.OnPeerCommand(IDCANCEL);
    if (!ended_) EndModal(IDCANCEL);  // a dialog that refuses Cancel still closes here
    // OnPeerDestroy runs on every path, including when init or the driver ended the dialog.
    sink_.OnPeerDestroy();
    backend_.current_ = outer;
    return result_;
}

void HeadlessDialog::EndModal(int result) {
    // Only the first call sets the result; a later one, such as the forced Cancel, keeps the first
    // result.
    if (ended_) return;
    ended_ = true;
    result_ = result;
}

// --- What a person sees.

std::string HeadlessDialog::Text(int id) const {
    return GetControlText(id);
}

int HeadlessDialog::Check(int id) const {
    return GetCheck(id);
}

bool HeadlessDialog::Enabled(int id) const {
    return IsControlEnabled(id);
}

bool HeadlessDialog::Exists(int id) const {
    return Find(id) != nullptr;
}

int HeadlessDialog::Focus() const {
    // When the focused control is numbered -1, the result is -1 rather than 0.
    return focusIndex_ >= 0 ? controls_[static_cast<size_t>(focusIndex_)].tmpl.id : 0;
}

bool HeadlessDialog::AllTextSelected(int id) const {
    const Control* control = Find(id);
    // Only kinds that hold typed text report a selection, and any change to the text clears the
    // flag.
    return control != nullptr && HoldsTypedText(control->tmpl.kind) && control->allSelected;
}

std::vector<std::string> HeadlessDialog::ComboItems(int id) const {
    const Control* control = Find(id);
    return control != nullptr ? control->items : std::vector<std::string>{};
}

std::string HeadlessDialog::ComboItemDescription(int id, const std::string& item) const {
    const Control* control = Find(id);
    if (control == nullptr) return {};
    const auto found = control->itemDescriptions.find(item);
    // Descriptions are looked up by entry text, so entries with equal text share one description.
    return found != control->itemDescriptions.end() ? found->second : std::string();
}

std::string HeadlessDialog::Caption() const {
    return template_.caption;
}

const IconResource* HeadlessDialog::Icon(bool big) const {
    return big ? bigIcon_ : smallIcon_;
}

// --- DialogPeer: what the framework does to the window.

void HeadlessDialog::SetControlText(int id, const std::string& text) {
    if (Control* control = Find(id)) {
        control->text = text;
        // New text clears the select-all flag, so AllTextSelected reports only a selection made
        // after the last change.
        control->allSelected = false;
    }
}

std::string HeadlessDialog::GetControlText(int id) const {
    const Control* control = Find(id);
    return control != nullptr ? control->text : std::string();
}

void HeadlessDialog::SetCheck(int id, int state) {
    if (Control* control = Find(id)) control->check = state;
}

int HeadlessDialog::GetCheck(int id) const {
    const Control* control = Find(id);
    return control != nullptr ? control->check : 0;
}

void HeadlessDialog::EnableControl(int id, bool enable) {
    Control* control = Find(id);
    if (control == nullptr) return;
    control->enabled = enable;
    // The index comes from pointer arithmetic; Find returns pointers into controls_, which is not
    // resized after construction.
    const int index = static_cast<int>(control - controls_.data());
    // Disabling the focused control lets the dialog manager choose where focus goes; disabling any
    // other control leaves focus alone.
    if (!enable && focusIndex_ == index) Carry(DisableFocused(States(), index));
}

bool HeadlessDialog::IsControlEnabled(int id) const {
    const Control* control = Find(id);
    return control != nullptr && control->enabled;
}

void HeadlessDialog::FocusControl(int id) {
    if (const Control* control = Find(id))
        focusIndex_ = static_cast<int>(control - controls_.data());
}

void HeadlessDialog::SetControlDescription(int id, const std::string& text) {
    if (Control* control = Find(id)) control->description = text;
}

std::string HeadlessDialog::Description(int id) const {
    const Control* control = Find(id);
    return control != nullptr ? control->description : std::string();
}

void HeadlessDialog::SelectAllText(int id) {
    if (Control* control = Find(id); control != nullptr && HoldsTypedText(control->tmpl.kind)) {
        control->allSelected = true;
    }
}

// A sorted list orders its entries as text without regard to case; an entry equal to others
// goes after them.
int HeadlessDialog::ComboAddString(int id, const std::string& text) {
    Control* control = Find(id);
    // Returns -1 for a missing id or a control that is not a combo box.
    if (control == nullptr || control->tmpl.kind != ControlKind::ComboBox) return -1;
    auto& items = control->items;
    auto position = items.end();
    if ((control->tmpl.style & kStyleSort) != 0) {
        // upper_bound with the case-blind comparison puts the entry after all that compare equal;
        // e.g. "apple" added to ["Apple", "banana"] lands at index 1.
        position = std::upper_bound(items.begin(), items.end(), text,
                                    [](const std::string& a, const std::string& b) {
                                        return basics::CompareNoCase(a, b) < 0;
                                    });
    }
    // Insertion may reallocate, so the returned iterator, not the earlier position, gives the
    // index.
    const auto inserted = items.insert(position, text);  // may move the list
    return static_cast<int>(inserted - items.begin());
}

int HeadlessDialog::ComboGetCount(int id) const {
    const Control* control = Find(id);
    return control != nullptr ? static_cast<int>(control->items.size()) : 0;
}

std::string HeadlessDialog::ComboGetItem(int id, int index) const {
    const Control* control = Find(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) {
        return {};
    }
    return control->items[static_cast<size_t>(index)];
}

void HeadlessDialog::ComboResetContent(int id) {
    if (Control* control = Find(id); control != nullptr) {
        control->items.clear();
        // Descriptions are cleared too, since they are keyed by text and would otherwise attach to
        // a later entry with the same text.
        control->itemDescriptions.clear();
    }
}

void HeadlessDialog::ComboSetItemDescription(int id, int index, const std::string& text) {
    Control* control = Find(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) return;
    // Stored under the entry's text rather than its index, so the description follows the entry
    // when later sorted inserts shift indices.
    control->itemDescriptions[control->items[static_cast<size_t>(index)]] = text;
}

void HeadlessDialog::SetIcon(const IconResource* icon, bool big) {
    (big ? bigIcon_ : smallIcon_) = icon;
}

// The headless window keeps its size when minimized: there is no task bar tile to shrink to.
void HeadlessDialog::GetClientSize(int& width, int& height) const {
    // Rounds to the nearest pixel: cx 200 gives (1400 + 2) / 4 = 350, and cy 100 gives (1300 + 4)
    // / 8 = 163.
    width = (template_.cx * kCharWidth + 2) / 4;
    height = (template_.cy * kCharHeight + 4) / 8;
}

void HeadlessDialog::EraseIconBackground() {
    // Erasing starts a new paint, so DrawnIcons holds only the icons from the latest one.
    drawn_.clear();
}

void HeadlessDialog::DrawIcon(int x, int y, const IconResource* icon) {
    drawn_.push_back({x, y, icon});
}

}  // namespace afx::headless
