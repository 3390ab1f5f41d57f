#pragma once
// The dialog manager's rules: what a key or a click means in a template dialog, given where the
// focus is. Both backends ask here and carry out the answer, so the in-memory window the tests
// drive and the real window cannot drift apart. Nothing here knows how a backend keeps its
// controls.
//
// The rules, as a dialog's user knows them:
// - Tab and Shift+Tab go round the controls in template order, wrapping, stopping only at
//   enabled, shown controls that take the focus and are marked as tab stops.
// - Enter clicks the focused push button; with none focused, the default button; with no
//   default button, OK. A disabled button is not clicked in another's stead: Enter then does
//   nothing.
// - Escape asks for Cancel, F1 for help.
// - Alt with a letter marked by '&' in a control's text: the search starts after the focused
//   control and wraps, so a letter shared by several controls moves from one to the next. A push
//   button is clicked; a check box takes the focus and flips; a label or group box hands the
//   focus to the next tab stop after it.
// - A click on a push button or a check box focuses it and tells the program (a check box
//   flips first). The program is told by the control's number, as a button click.
// - A focused control that the program disables hands the focus on, as Tab would.

#include <span>
#include <string_view>

#include "platform/afx/resources.h"

namespace afx {

// What the rules need to know of one control right now.
struct ControlState {
    const ControlTemplate* tmpl;
    std::string_view text;  // as shown now (the program may have changed it)
    bool enabled;
    bool visible;
};

// What the backend does, in this order: move the focus (selecting a field's whole text when
// asked), flip the check box that now has the focus, tell the program, ask for help.
struct DialogAction {
    bool handled = false;  // false: the key is not the dialog's, the focused control may use it
    int focus = -1;        // index of the control to focus; -1 leaves the focus where it is
    bool selectText = false;
    bool toggle = false;
    int command = 0;  // the control number the program is told of; 0 for none
    bool help = false;
};

enum class DialogKey { Tab, ShiftTab, Enter, Escape, F1 };

// Controls are given in template order; `focus` is the focused control's index, or -1.
DialogAction FirstFocus(std::span<const ControlState> controls);
DialogAction PressKey(std::span<const ControlState> controls, int focus, DialogKey key);
DialogAction PressAltLetter(std::span<const ControlState> controls, int focus, char letter);
DialogAction ClickControl(std::span<const ControlState> controls, int index);
// The focused control `index` is being disabled.
DialogAction DisableFocused(std::span<const ControlState> controls, int index);

// Kinds that can hold the focus at all, and kinds whose typed text a keyboard focus selects.
bool TakesFocus(ControlKind kind);
bool HoldsTypedText(ControlKind kind);

}  // namespace afx
