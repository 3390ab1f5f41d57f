#include "platform/afx/wx/wx_backend.h"

#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/afx/wx/end_requests.h"
#include "platform/afx/wx/help_window.h"
#include "platform/afx/wx/message_box.h"
#include "platform/afx/wx/text.h"
#include "platform/afx/wx/wx_dialog.h"
#include "platform/afx/wx/toolkit_language.h"

namespace afx::wx {

std::unique_ptr<DialogPeer> WxBackend::CreateDialogPeer(const DialogTemplate& dialog,
                                                        DialogSink& sink) {
    return std::make_unique<WxDialog>(dialog, sink);
}

int WxBackend::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    SpeakProgramLanguage();
    return ShowMessageBox(WxDialog::ActiveWindow(), text, caption, type);
}

void WxBackend::ShowHelp(const HelpTopic& topic) {
    ShowHelpWindow(WxDialog::ActiveWindow(), topic);
}

// The toolkit's own dialog: the desktop's file chooser, through its portal where the desktop
// has one, with the places and recent files the user knows from other programs.
std::optional<std::string> WxBackend::ChooseFile(const FileChoice& choice) {
    if (afx::wx::CloseRequested()) return std::nullopt;  // nobody is there to choose
    wxString wildcard;
    for (const auto& [label, patterns] : choice.filters) {
        // "*.*" would ask for a dot in the name; every file is meant.
        const std::string pattern = patterns == "*.*" ? "*" : patterns;
        wildcard += (wildcard.empty() ? "" : "|") + ToWx(label) + "|" + ToWx(pattern);
    }
    long style = choice.open ? wxFD_OPEN : wxFD_SAVE;
    if (choice.mustExist) style |= wxFD_FILE_MUST_EXIST;
    if (choice.askOverwrite) style |= wxFD_OVERWRITE_PROMPT;
    wxBusyCursorSuspender showNormalPointer;
    SpeakProgramLanguage();
    wxFileDialog dialog(WxDialog::ActiveWindow(), ToWx(choice.title), ToWx(choice.folder),
                        ToWx(choice.fileName), wildcard.empty() ? wxString("*") : wildcard,
                        style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return FromWx(dialog.GetPath());
}

bool WxBackend::CloseRequested() const {
    return afx::wx::CloseRequested();
}

int WxBackend::IconMetric() const {
    const int size = wxSystemSettings::GetMetric(wxSYS_ICON_X);
    return size > 0 ? size : 32;
}

}  // namespace afx::wx
