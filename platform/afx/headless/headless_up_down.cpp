// The headless window's up-down controls: the arrows and the arrow keys of the field an
// up-down is attached to (the edit just before it in the template).

#include "platform/afx/headless/headless_backend.h"

namespace afx::headless {
namespace {

// An up-down has a field only when it carries kStyleAutoBuddy and the control just before it in
// template order is an edit.
bool AttachedTo(const ControlTemplate& upDown, const ControlTemplate& before) {
    return upDown.kind == ControlKind::UpDown && (upDown.style & kStyleAutoBuddy) != 0 &&
           before.kind == ControlKind::Edit;
}

}  // namespace

bool HeadlessDialog::ClickArrow(int upDownId, bool up) {
    Control* control = Find(upDownId);
    if (ended_ || control == nullptr || !control->enabled ||
        control->tmpl.kind != ControlKind::UpDown) {
        return false;
    }
    StepUpDown(static_cast<size_t>(control - controls_.data()), up ? +1 : -1);
    return true;
}

bool HeadlessDialog::PressArrowKey(bool up) {
    if (ended_ || focusIndex_ < 0) return false;
    // The up-down for the focused field is the next control, so the last control in the template
    // has none.
    const auto next = static_cast<size_t>(focusIndex_) + 1;
    if (next >= controls_.size()) return false;
    const Control& upDown = controls_[next];
    // The key steps only when that up-down is enabled and carries kStyleArrowKeys; otherwise the
    // key is refused.
    if (!AttachedTo(upDown.tmpl, controls_[next - 1].tmpl) || !upDown.enabled ||
        (upDown.tmpl.style & kStyleArrowKeys) == 0) {
        return false;
    }
    StepUpDown(next, up ? +1 : -1);
    return true;
}

void HeadlessDialog::StepUpDown(size_t index, int direction) {
    Control& upDown = controls_[index];
    Control* buddy = index > 0 && AttachedTo(upDown.tmpl, controls_[index - 1].tmpl)
                         ? &controls_[index - 1]
                         : nullptr;
    // upDownPositions_ makes a position for an index on first use and keeps it between steps; an
    // up-down with no field steps from empty text.
    const std::string text =
        upDownPositions_[index].Step(buddy ? buddy->text : std::string(), direction);
    // The stepped text reaches the field only with kStyleSetBuddyInt; without it, only the kept
    // position changes.
    if (buddy != nullptr && (upDown.tmpl.style & kStyleSetBuddyInt) != 0) {
        buddy->text = text;
        buddy->allSelected = false;
    }
}

}  // namespace afx::headless
