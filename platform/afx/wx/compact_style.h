#pragma once
// GTK's default theme pads its widgets for touch-sized layouts; a dialog template places them
// in cells sized for its font. These helpers make the widgets of a template dialog fit their
// cells and give the desktop's accessibility interface what GTK cannot guess.

#include <string>

class wxWindow;

namespace afx::wx {

// Marks `dialog` so that its widgets take the compact look: a style scoped to that window.
void UseCompactStyle(wxWindow& dialog);
// Marks a compact `dialog` as shown on a touch panel: check boxes draw a larger box.
void UseTouchStyle(wxWindow& dialog);
// Gives a widget a CSS class of its own (for parts drawn in an unusual size).
void AddStyleClass(wxWindow& window, const char* name);

// Labels: wrap at the control's width, top-aligned, as a template's static text does.
void MakeLabelWrap(wxWindow& label);

// The accessible name and role a screen reader announces for a widget.
enum class AccessibleRole { Panel, SpinButton, PushButton, Alert, Dialog };
void SetAccessible(wxWindow& window, const std::string& name, AccessibleRole role);
void SetAccessibleName(wxWindow& window, const std::string& name);
// What a screen reader says of the widget after its name (for a combo box, of its field too).
void SetAccessibleDescription(wxWindow& window, const std::string& text);

// A combo box is one tab stop, as in a template dialog: its drop-down arrow is reached with
// Alt+Down from the field, not with Tab.
void MakeComboOneTabStop(wxWindow& combo);

// A combo box's arrow opens the list even while the list is empty (the toolkit would make it
// dead), since the program may fill the list as it opens.
void KeepDropDownLive(wxWindow& combo);
// The open list as wide as its entries need, wider than the box if need be: an entry may carry
// a description beside the name the box holds.
void LetListOutgrowBox(wxWindow& combo);

// A scrolled window's bars stay in sight, beside its contents: the theme's overlay bars show
// only while the pointer moves over them, and a touch screen has no pointer to hint that more
// of the window lies below.
void KeepScrollBarsShown(wxWindow& scrolled);

// Keeps the widget out of keyboard focus (tabbing and clicks).
void KeepOutOfFocus(wxWindow& window);

}  // namespace afx::wx
