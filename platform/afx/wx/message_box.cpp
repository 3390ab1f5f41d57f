/*
 * Shows a modal dialog in place of a Win32-style message box and returns the ID of the answer. The
 * icon comes from the type's icon bits and the buttons from its button bits, and each button ends
 * the modal loop with its own ID. Escape and the close box end it with the refusal ID worked out
 * first. When a close has already been requested from outside, no dialog is built at all.
 */
#include "platform/afx/wx/message_box.h"

#include <wx/translation.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "platform/afx/app.h"
#include "platform/afx/dialog.h"
#include "platform/afx/wx/compact_style.h"
#include "platform/afx/wx/end_requests.h"
#include "platform/afx/wx/text.h"

namespace afx::wx {
namespace {

// Only the question, warning and information icons are mapped; any other icon bits, or none, give
// a null bitmap and so no icon.
wxBitmap IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONQUESTION:
            return wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX);
        case MB_ICONWARNING:
            return wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX);
        case MB_ICONINFORMATION:
            return wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
        default:
            return wxNullBitmap;
    }
}

}  // namespace

int ShowMessageBox(wxWindow* parent, const std::string& text, const std::string& caption,
                   UINT type) {
    const bool yesNoCancel = (type & MB_TYPEMASK) == MB_YESNOCANCEL;
    // Yes-No-Cancel counts as Yes-No too, so both show Yes and No, and any other button type shows
    // OK alone; for MB_YESNO the refusal below is IDNO.
    const bool yesNo = yesNoCancel || (type & MB_TYPEMASK) == MB_YESNO;
    // Escape and the close box choose the button that changes nothing.
    const int refusal = yesNoCancel ? IDCANCEL : yesNo ? IDNO : IDOK;
    // The program is being closed from outside: nobody is there to answer.
    if (CloseRequested()) return refusal;

    wxBusyCursorSuspender showNormalPointer;
    wxDialog box(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SetAccessible(box, FromWx(box.GetTitle()), AccessibleRole::Alert);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    if (const wxBitmap icon = IconFor(type); icon.IsOk()) {
        body->Add(new wxStaticBitmap(&box, wxID_ANY, icon), 0, wxALIGN_TOP | wxRIGHT,
                  box.FromDIP(12));
    }
    auto* message = new wxStaticText(&box, wxID_ANY, wxString());
    // SetLabelText shows an ampersand in the text as itself rather than as a mnemonic.
    message->SetLabelText(ToWx(text));
    // Wide enough that only the text's own line breaks show, as long as a line is readable.
    message->Wrap(box.GetCharWidth() * 75);
    body->Add(message, 1, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* first = nullptr;
    // first keeps the first button added, which becomes the default button and takes the focus.
    auto addButton = [&](const char* label, int answer) {
        // The toolkit's own words for its buttons, in the language its catalog speaks.
        auto* button = new wxButton(&box, wxID_ANY, wxGetTranslation(label));
        button->Bind(wxEVT_BUTTON, [&box, answer](wxCommandEvent&) { box.EndModal(answer); });
        buttons->Add(button, 0, wxLEFT, box.FromDIP(6));
        if (!first) first = button;
    };
    if (yesNo) {
        addButton("&Yes", IDYES);
        addButton("&No", IDNO);
        if (yesNoCancel) addButton("Cancel", IDCANCEL);
    } else {
        addButton("OK", IDOK);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND | wxALL, box.FromDIP(16));
    column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, box.FromDIP(12));
    box.SetSizerAndFit(column);
    box.CentreOnParent();

    // The char hook sees Escape before the focused button does; any other key, or Escape with a
    // modifier, is passed on.
    box.Bind(wxEVT_CHAR_HOOK, [&box, refusal](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            box.EndModal(refusal);
        } else {
            event.Skip();
        }
    });
    box.Bind(wxEVT_CLOSE_WINDOW, [&box, refusal](wxCloseEvent&) { box.EndModal(refusal); });
    first->SetDefault();
    first->SetFocus();
    return box.ShowModal();
}

}  // namespace afx::wx
