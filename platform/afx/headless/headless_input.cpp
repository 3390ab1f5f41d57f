// The person at the headless window: typing, ticking, clicking, and the dialog keyboard
// (Enter, Escape, Tab order, mnemonics, F1). What each key and click means is the dialog
// manager's decision; this file carries it out on the controls held in memory.

#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/dialog_manager.h"
#include "platform/afx/headless/headless_backend.h"

namespace afx::headless {

// --- What a person does.

bool HeadlessDialog::OpenDropDown(int id) {
    Control* control = Find(id);
    if (ended_ || control == nullptr || !control->enabled ||
        control->tmpl.kind != ControlKind::ComboBox)
        return false;
    focusIndex_ = static_cast<int>(control - controls_.data());
    sink_.OnPeerDropDown(id);
    return true;
}

bool HeadlessDialog::Type(int id, const std::string& text) {
    Control* control = Find(id);
    if (ended_ || control == nullptr || !control->enabled) return false;
    const unsigned style = control->tmpl.style;
    if (control->tmpl.kind == ControlKind::ComboBox) {
        if ((style & kStyleDropDown) == 0) return false;  // a pure list has no field to type in
    } else if (control->tmpl.kind != ControlKind::Edit) {
        return false;
    } else if ((style & kStyleNumber) != 0 && !std::all_of(text.begin(), text.end(), [](char c) {
                   return c >= '0' && c <= '9';
               })) {
        return false;  // a digits-only field refuses the keystrokes
    }
    focusIndex_ = static_cast<int>(control - controls_.data());
    control->text = text;
    control->allSelected = false;
    if (control->tmpl.kind == ControlKind::ComboBox) sink_.OnPeerEditChange(id);
    return true;
}

bool HeadlessDialog::Tick(int id, bool checked) {
    Control* control = Find(id);
    if (ended_ || control == nullptr || !control->enabled ||
        control->tmpl.kind != ControlKind::CheckBox) {
        return false;
    }
    const int index = static_cast<int>(control - controls_.data());
    if (control->check == (checked ? 1 : 0)) {
        focusIndex_ = index;  // the mouse lands on it, but the tick stays as it is
        return true;
    }
    return Carry(ClickControl(States(), index));
}

bool HeadlessDialog::Click(int id) {
    const Control* control = Find(id);
    if (ended_ || control == nullptr) return false;
    return Carry(ClickControl(States(), static_cast<int>(control - controls_.data())));
}

void HeadlessDialog::PressEnter() {
    if (!ended_) Carry(PressKey(States(), focusIndex_, DialogKey::Enter));
}

void HeadlessDialog::PressEscape() {
    if (!ended_) Carry(PressKey(States(), focusIndex_, DialogKey::Escape));
}

// The title bar's close button is no key, but asks the same of the dialog.
void HeadlessDialog::CloseBox() {
    if (!ended_) sink_.OnPeerCommand(IDCANCEL);
}

void HeadlessDialog::PressTab(bool backwards) {
    if (!ended_) {
        Carry(PressKey(States(), focusIndex_, backwards ? DialogKey::ShiftTab : DialogKey::Tab));
    }
}

bool HeadlessDialog::PressAlt(char letter) {
    return !ended_ && Carry(PressAltLetter(States(), focusIndex_, letter));
}

void HeadlessDialog::PressF1() {
    if (!ended_) Carry(PressKey(States(), focusIndex_, DialogKey::F1));
}

void HeadlessDialog::Minimize(bool iconic) {
    if (ended_) return;
    iconic_ = iconic;
    drawn_.clear();
    sink_.OnPeerPaint();
}

bool HeadlessDialog::WaitIdle(int timeoutMs) {
    if (ended_) return false;
    // No events asked for: poll reports a hang-up (and an error) whatever is asked, so data
    // arriving on the line does not end the wait, as it does not wake the real window.
    pollfd watched{hangUpFd_, 0, 0};
    const int ready = ::poll(&watched, hangUpFd_ >= 0 ? 1 : 0, timeoutMs);
    if (ready <= 0 || (watched.revents & (POLLHUP | POLLERR)) == 0) return false;
    hangUpFd_ = -1;  // told once
    sink_.OnPeerHangUp();
    return true;
}

// --- Carrying out the dialog manager's decisions.

// Nothing here hides a control: every control is shown.
std::vector<ControlState> HeadlessDialog::States() const {
    std::vector<ControlState> states;
    states.reserve(controls_.size());
    for (const Control& control : controls_) {
        states.push_back({&control.tmpl, control.text, control.enabled, true});
    }
    return states;
}

bool HeadlessDialog::Carry(const DialogAction& action) {
    if (!action.handled) return false;
    if (action.focus >= 0) {
        focusIndex_ = action.focus;
        Control& focused = controls_[static_cast<size_t>(action.focus)];
        if (action.selectText) focused.allSelected = true;
        if (action.toggle) focused.check = focused.check != 0 ? 0 : 1;
    }
    if (action.command != 0) sink_.OnPeerCommand(action.command);
    if (action.help) sink_.OnPeerHelp();
    return true;
}

}  // namespace afx::headless
