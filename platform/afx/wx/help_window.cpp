#include "platform/afx/wx/help_window.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "platform/afx/wx/compact_style.h"
#include "platform/afx/wx/end_requests.h"
#include "platform/afx/wx/screen_fit.h"
#include "platform/afx/wx/text.h"

namespace afx::wx {

void ShowHelpWindow(wxWindow* parent, const HelpTopic& topic) {
    // Nobody is there to read it once the program is being closed from outside.
    if (CloseRequested()) return;

    wxBusyCursorSuspender showNormalPointer;
    wxDialog window(parent, wxID_ANY, ToWx(topic.title), wxDefaultPosition, wxDefaultSize,
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    SetAccessible(window, topic.title, AccessibleRole::Dialog);
    auto* text = new wxTextCtrl(&window, wxID_ANY, ToWx(topic.text), wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    SetAccessibleName(*text, topic.title);
    auto* close = new wxButton(&window, wxID_CANCEL, "Close");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 1, wxEXPAND | wxALL, window.FromDIP(12));
    column->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, window.FromDIP(12));
    window.SetSizer(column);

    // About seventy characters a line and twenty-five lines, or what the screen leaves room
    // for: the text scrolls rather than the window running off a small panel.
    const wxRect area = WorkAreaOf(window);
    const wxSize wanted(window.GetCharWidth() * 72, window.GetCharHeight() * 28);
    window.SetSize(std::min(wanted.x, area.width), std::min(wanted.y, area.height));
    window.CentreOnParent();
    // Start at the top, with nothing selected, and the keyboard in the text to scroll it.
    text->SetInsertionPoint(0);
    text->ShowPosition(0);
    text->SetFocus();
    window.SetEscapeId(wxID_CANCEL);
    window.ShowModal();
}

}  // namespace afx::wx
