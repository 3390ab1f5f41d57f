/*
 * Carries out the dialog manager's key and click rules as free functions over a span of control
 * states in template order. Each returns a DialogAction for the backend to carry out. Tab-stop
 * search, mnemonic matching and Enter's choice of button are worked out in the helpers, and the
 * public entry points combine them. Only indices into the span pass between calls; nothing is kept
 * from one call to the next.
 */
#include "platform/afx/dialog_manager.h"

#include <optional>

#include "platform/afx/dialog.h"
#include "platform/basics/ascii.h"

namespace afx {
namespace {

using Controls = std::span<const ControlState>;

// A mnemonic must not change meaning with the user's locale.
using basics::FoldCase;

// The letter after the first single '&'; "&&" stands for an ampersand shown as it is.
std::optional<char> Mnemonic(const ControlState& control) {
    // Only push buttons, check boxes, group boxes and static text without kStyleNoPrefix can carry
    // a mnemonic; every other kind answers none.
    switch (control.tmpl->kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            break;
        case ControlKind::StaticText:
            if ((control.tmpl->style & kStyleNoPrefix) != 0) return std::nullopt;
            break;
        default:
            return std::nullopt;
    }
    const std::string_view text = control.text;
    // The loop stops one short of the end, because a trailing '&' has no letter. In "Save &&
    // &Quit" the '&' at index 5 is doubled and skipped, and the one at index 8 yields
    // FoldCase('Q').
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return FoldCase(text[i + 1]);
        ++i;
    }
    return std::nullopt;
}

bool Usable(const ControlState& control) {
    return control.enabled && control.visible;
}

bool IsTabStop(const ControlState& control) {
    return TakesFocus(control.tmpl->kind) && Usable(control) &&
           (control.tmpl->style & kStyleTabStop) != 0;
}

// Focus arriving by keyboard selects a field's whole text, ready to be typed over.
DialogAction FocusByKeyboard(Controls controls, int index) {
    DialogAction action{.handled = true};
    // With no control to go to, the key is still consumed but the focus stays where it is.
    if (index < 0) return action;
    action.focus = index;
    action.selectText = HoldsTypedText(controls[static_cast<size_t>(index)].tmpl->kind);
    return action;
}

// The next tab stop after `from` (-1: from before the first), wrapping; `from` itself is never
// the answer. -1 when there is none.
int NextTabStop(Controls controls, int from, bool backwards) {
    const int count = static_cast<int>(controls.size());
    if (count == 0) return -1;
    // The start sits one step before the first candidate. Forward from -1 begins at count - 1, so
    // the first step reaches 0; backward begins at 0, so it reaches count - 1.
    int index = from >= 0 ? from : (backwards ? 0 : count - 1);
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back one place modulo count without going negative.
        index = (index + (backwards ? count - 1 : 1)) % count;
        // Reaching `from` again means a full round found no other tab stop. With from = -1 this
        // never triggers, so all count controls are tried.
        if (index == from) break;
        if (IsTabStop(controls[static_cast<size_t>(index)])) return index;
    }
    return -1;
}

int FindById(Controls controls, int id) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].tmpl->id == id) return static_cast<int>(i);
    }
    return -1;
}

int FindDefaultButton(Controls controls) {
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& tmpl = *controls[i].tmpl;
        if (tmpl.kind == ControlKind::PushButton && (tmpl.style & kStyleDefault) != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DialogAction PressEnter(Controls controls, int focus) {
    if (focus >= 0) {
        const ControlState& focused = controls[static_cast<size_t>(focus)];
        if (focused.tmpl->kind == ControlKind::PushButton && Usable(focused)) {
            return {.handled = true, .command = focused.tmpl->id};
        }
    }
    // The default button, else OK; the button standing for Enter may be disabled, and then
    // Enter must not act in its stead.
    int target = FindDefaultButton(controls);
    // The command is fixed before the fallback search, so with no default button Enter asks for
    // IDOK even when no control has that number.
    const int id = target >= 0 ? controls[static_cast<size_t>(target)].tmpl->id : IDOK;
    if (target < 0) target = FindById(controls, IDOK);
    // A found but disabled button swallows Enter with no command.
    if (target >= 0 && !Usable(controls[static_cast<size_t>(target)])) return {.handled = true};
    return {.handled = true, .command = id};
}

}  // namespace

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::StaticText;
}

bool HoldsTypedText(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::ComboBox;
}

DialogAction FirstFocus(Controls controls) {
    return FocusByKeyboard(controls, NextTabStop(controls, -1, false));
}

DialogAction PressKey(Controls controls, int focus, DialogKey key) {
    switch (key) {
        case DialogKey::Tab:
        case DialogKey::ShiftTab:
            return FocusByKeyboard(controls,
                                   NextTabStop(controls, focus, key == DialogKey::ShiftTab));
        case DialogKey::Enter:
            return PressEnter(controls, focus);
        case DialogKey::Escape:
            return {.handled = true, .command = IDCANCEL};
        case DialogKey::F1:
            return {.handled = true, .help = true};
    }
    // Reached only for a value outside the enum; the key is left unhandled.
    return {};
}

DialogAction PressAltLetter(Controls controls, int focus, char letter) {
    const size_t count = controls.size();
    // The start is focus + 1, or 0 with no focus, and the modulo wraps it, so the focused control
    // itself is tried last.
    const size_t start = focus >= 0 ? static_cast<size_t>(focus) + 1 : 0;
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (start + step) % count;
        const ControlState& control = controls[index];
        // A control with no mnemonic yields nullopt, which never equals a letter, so it is
        // skipped.
        if (!Usable(control) || Mnemonic(control) != FoldCase(letter)) continue;
        switch (control.tmpl->kind) {
            case ControlKind::PushButton:
            case ControlKind::CheckBox:
                return ClickControl(controls, static_cast<int>(index));
            default: {
                // A label names the control after it.
                const int next = NextTabStop(controls, static_cast<int>(index), false);
                // With no other tab stop in the dialog, the key is left unhandled.
                if (next < 0) return {};
                return FocusByKeyboard(controls, next);
            }
        }
    }
    return {};
}

DialogAction ClickControl(Controls controls, int index) {
    // An index outside the span, a disabled or hidden control, or a kind other than push button or
    // check box gives an unhandled action.
    if (index < 0 || static_cast<size_t>(index) >= controls.size()) return {};
    const ControlState& control = controls[static_cast<size_t>(index)];
    if (!Usable(control)) return {};
    switch (control.tmpl->kind) {
        case ControlKind::PushButton:
            return {.handled = true, .focus = index, .command = control.tmpl->id};
        case ControlKind::CheckBox:
            return {.handled = true, .focus = index, .toggle = true, .command = control.tmpl->id};
        default:
            return {};
    }
}

DialogAction DisableFocused(Controls controls, int index) {
    // The disabled index is only the starting point and is never chosen; when no other tab stop
    // exists, the action is handled without moving the focus.
    return FocusByKeyboard(controls, NextTabStop(controls, index, false));
}

}  // namespace afx
