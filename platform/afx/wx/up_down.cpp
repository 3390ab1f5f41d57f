#include "platform/afx/wx/up_down.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/afx/wx/compact_style.h"
#include "platform/afx/wx/text.h"

namespace afx::wx {
namespace {

// A button that never takes the focus: the value belongs to the buddy.
class ArrowButton : public wxButton {
  public:
    using wxButton::wxButton;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

// A filled triangle, pointing up or down, centred in width x height, in the button text colour.
// Drawn straight into the pixel buffer the button's image takes.
wxBitmap ArrowBitmap(int width, int height, int direction) {
    const int base = std::max(3, std::min(width - 4, 2 * (height - 2) - 1) | 1);
    const int rows = (base + 1) / 2;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, base, rows);
    if (pixbuf == nullptr) return wxBitmap();
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int row = 0; row < rows; ++row) {
        // Row 0 is the tip for an up arrow.
        const int half = direction > 0 ? row : rows - 1 - row;
        guchar* pixel = pixels + row * stride;
        for (int x = 0; x < base; ++x, pixel += 4) {
            const bool inside = std::abs(x - base / 2) <= half;
            pixel[0] = ink.Red();
            pixel[1] = ink.Green();
            pixel[2] = ink.Blue();
            pixel[3] = inside ? 255 : 0;
        }
    }
    return wxBitmap(pixbuf);  // the bitmap takes over the pixbuf
}

}  // namespace

UpDown::UpDown(wxWindow* parent, const wxRect& rect, wxTextCtrl* buddy)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
      buddy_(buddy),
      up_(MakeHalf(+1)),
      down_(MakeHalf(-1)) {
    KeepOutOfFocus(*this);
    SetAccessible(*this, "Up-down", AccessibleRole::Panel);
    Place(rect);
}

wxButton* UpDown::MakeHalf(int direction) {
    auto* button = new ArrowButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxBU_NOTEXT | wxBU_EXACTFIT);
    AddStyleClass(*button, "zelvora-updown");
    AddStyleClass(*button, direction > 0 ? "zelvora-updown-up" : "zelvora-updown-down");
    KeepOutOfFocus(*button);
    SetAccessible(*button, direction > 0 ? "Up" : "Down", AccessibleRole::PushButton);
    button->Bind(wxEVT_BUTTON, [this, direction](wxCommandEvent&) { Step(direction); });
    return button;
}

void UpDown::Place(const wxRect& rect) {
    SetSize(rect);
    const int upHeight = rect.height / 2;
    up_->SetSize(0, 0, rect.width, upHeight);
    down_->SetSize(0, upHeight, rect.width, rect.height - upHeight);
    // The arrows are drawn anew only for a new size.
    if (rect.GetSize() == arrowsDrawnFor_) return;
    arrowsDrawnFor_ = rect.GetSize();
    up_->SetBitmap(ArrowBitmap(rect.width, upHeight, +1));
    down_->SetBitmap(ArrowBitmap(rect.width, rect.height - upHeight, -1));
}

void UpDown::Step(int direction) {
    buddy_->ChangeValue(ToWx(position_.Step(FromWx(buddy_->GetValue()), direction)));
    buddy_->SetInsertionPointEnd();
}

void UpDown::AnswerArrowKeys() {
    buddy_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.HasAnyModifiers()) {
            event.Skip();
        } else if (event.GetKeyCode() == WXK_UP) {
            Step(+1);
        } else if (event.GetKeyCode() == WXK_DOWN) {
            Step(-1);
        } else {
            event.Skip();
        }
    });
}

}  // namespace afx::wx
