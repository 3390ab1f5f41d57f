// The yardstick for the window's start-up: a plain dialog on the same toolkit with the same
// controls, made straight from the window's template with the toolkit's stock widgets (a
// drop-down box, an edit field with a spin button, ten buttons, six check boxes, eight texts,
// four frames), each at its template place, in the same face size, centred and shown modally,
// with nothing behind it: no icon, no port list, no stored settings, no styling of our own.
// Given --follow-language, it takes the user's locale as the toolkit documents for a translated
// program, so that the toolkit speaks the language as it does in the window: its labels stay
// English, having no catalog.

#include "platform/afx/resources.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>

#include "resources/resource.h"

namespace {

class BareDialog : public wxDialog {
  public:
    explicit BareDialog(const afx::DialogTemplate& dialog)
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(dialog.caption)) {
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetPointSize(dialog.fontPointSize);
        SetFont(font);
        SetClientSize(ConvertDialogToPixels(wxSize(dialog.cx, dialog.cy)));
        for (const afx::ControlTemplate& control : dialog.controls) Add(control);
        Centre();
    }

  private:
    void Add(const afx::ControlTemplate& control) {
        const wxPoint place = ConvertDialogToPixels(wxPoint(control.x, control.y));
        const wxSize size = ConvertDialogToPixels(wxSize(control.cx, control.cy));
        const wxString text = wxString::FromUTF8(control.text);
        switch (control.kind) {
            case afx::ControlKind::PushButton:
                new wxButton(this, wxID_ANY, text, place, size);
                break;
            case afx::ControlKind::CheckBox:
                new wxCheckBox(this, wxID_ANY, text, place, size);
                break;
            case afx::ControlKind::GroupBox:
                new wxStaticBox(this, wxID_ANY, text, place, size);
                break;
            case afx::ControlKind::StaticText:
                new wxStaticText(this, wxID_ANY, text, place, size,
                                 (control.style & afx::kStyleSunken) ? wxBORDER_SUNKEN : 0);
                break;
            case afx::ControlKind::Edit:
                new wxTextCtrl(this, wxID_ANY, text, place, size);
                break;
            case afx::ControlKind::ComboBox:
                new wxComboBox(this, wxID_ANY, text, place, wxSize(size.x, -1));
                break;
            case afx::ControlKind::UpDown:
                new wxSpinButton(this, wxID_ANY, place, size, wxSP_VERTICAL);
                break;
        }
    }
};

class BareApp : public wxApp {
  public:
    bool OnInit() override {
        if (argc > 1 && argv[1] == "--follow-language") wxUILocale::UseDefault();
        return true;
    }
    int OnRun() override {
        const afx::DialogTemplate* dialog = afx::FindDialogTemplate(IDD_TIMERCONFIG_DIALOG);
        if (dialog == nullptr) return 1;
        BareDialog window(*dialog);
        window.ShowModal();
        return 0;
    }
};

}  // namespace

wxIMPLEMENT_APP(BareApp);
