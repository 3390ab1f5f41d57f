/*
 * Gathers the constructor's arguments and m_ofn into an afx::FileChoice, asks the current backend
 * to show the chooser, and keeps the chosen path for the getters. For a save, a name without an
 * extension gets the default one appended. The overwrite question is then asked again for that
 * longer name, and a No loops back to the chooser. The getters split the stored path with
 * std::filesystem.
 */
#include "platform/afx/file_dialog.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/afx/app.h"
#include "platform/afx/backend.h"
#include "platform/afx/dialog.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"

namespace {

// Splits a "label|patterns|" list into pairs. An empty label (the second '|' that ends the list)
// or a missing '|' stops the parsing. So "A|*.a|B|*.b||" gives two pairs, and a last pair without
// its closing '|' is dropped.
std::vector<std::pair<std::string, std::string>> Filters(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> filters;
    while (!text.empty()) {
        const size_t labelEnd = text.find('|');
        if (labelEnd == 0 || labelEnd == std::string_view::npos) break;
        const size_t patternEnd = text.find('|', labelEnd + 1);
        if (patternEnd == std::string_view::npos) break;
        filters.emplace_back(text.substr(0, labelEnd),
                             text.substr(labelEnd + 1, patternEnd - labelEnd - 1));
        text.remove_prefix(patternEnd + 1);
    }
    return filters;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd*)
    : open_(bOpenFileDialog != FALSE),
      defaultExtension_(lpszDefExt),
      fileName_(lpszFileName),
      filter_(lpszFilter) {
    m_ofn.Flags = dwFlags;
}

int CFileDialog::DoModal() {
    afx::FileChoice choice;
    choice.open = open_;
    choice.title = m_ofn.strTitle.IsEmpty() ? (open_ ? _("Open") : _("Save As"))
                                            : std::string(m_ofn.strTitle.Text());
    choice.folder = std::string(m_ofn.strInitialDir.Text());
    choice.fileName = std::string(fileName_.Text());
    choice.defaultExtension = std::string(defaultExtension_.Text());
    choice.filters = Filters(filter_.Text());
    choice.mustExist = open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0;
    choice.askOverwrite = !open_ && (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
    for (;;) {
        const std::optional<std::string> chosen = afx::CurrentBackend().ChooseFile(choice);
        // An empty path counts as a cancel, the same as no answer.
        if (!chosen || chosen->empty()) return IDCANCEL;
        std::filesystem::path path(*chosen);
        // Opens, saves with no default extension, and names that already carry an extension are
        // taken as chosen. Only a bare save name, such as "setup" with default extension "json",
        // goes on to become "setup.json".
        if (open_ || choice.defaultExtension.empty() || path.has_extension()) {
            path_ = CString(path.string());
            return IDOK;
        }
        path += "." + choice.defaultExtension;
        std::error_code error;
        // An error while checking makes exists return false, so the name is then taken without
        // asking.
        if (!choice.askOverwrite || !std::filesystem::exists(path, error)) {
            path_ = CString(path.string());
            return IDOK;
        }
        const std::string question =
            basics::Formatted(_("%s already exists."),
                              basics::ShownText(path.filename().string()).c_str()) +
            "\r\n" + _("Do you want to replace it?");
        if (AfxMessageBox(question.c_str(), MB_ICONWARNING | MB_YESNO) == IDYES) {
            path_ = CString(path.string());
            return IDOK;
        }
        // As the desktop's own dialog does after a No: the choice is offered again.
        choice.folder = path.parent_path().string();
        choice.fileName = path.filename().string();
    }
}

CString CFileDialog::GetPathName() const {
    return path_;
}

CString CFileDialog::GetFileName() const {
    // Derived from path_ on each call, so this and GetFolderPath are empty until a DoModal returns
    // IDOK.
    return CString(std::filesystem::path(path_.Text()).filename().string());
}

CString CFileDialog::GetFolderPath() const {
    return CString(std::filesystem::path(path_.Text()).parent_path().string());
}
