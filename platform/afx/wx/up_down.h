#pragma once
// A small up-down control: two arrow buttons stacked in the cell a template gives it, stepping
// an integer shown in a buddy edit. GTK's own spin button needs several times that cell.
// Range and stepping: see up_down_position.h.

#include <wx/window.h>

#include "platform/afx/up_down_position.h"

class wxButton;
class wxTextCtrl;

namespace afx::wx {

class UpDown : public wxWindow {
  public:
    // Sits at `rect` (parent's client coordinates); steps `buddy`.
    UpDown(wxWindow* parent, const wxRect& rect, wxTextCtrl* buddy);

    // Sits at `rect` now (after the window's units changed).
    void Place(const wxRect& rect);
    // Moves the value one step (+1 up, -1 down) and writes it into the buddy.
    void Step(int direction);
    // Lets the buddy's Up and Down keys step the value.
    void AnswerArrowKeys();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

  private:
    wxButton* MakeHalf(int direction);
    wxTextCtrl* buddy_;
    wxButton* up_;
    wxButton* down_;
    wxSize arrowsDrawnFor_;
    UpDownPosition position_;
};

}  // namespace afx::wx
