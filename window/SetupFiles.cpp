// Race setups as files: Save Setup writes what the timer holds as `zelvora-cli --json show`
// prints it, and Open Setup puts a saved setup on this (or a spare) timer as
// `zelvora-cli apply` does, once the user has seen what it changes and agreed. The file, its
// rules and the words about changes are the link's, so the two programs never disagree.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/port_description.h"
#include "link/settings_file.h"
#include "link/settings_json.h"
#include "link/setup_changes.h"
#include "link/stored_port.h"
#include "platform/afx/store_file.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"
#include "window/TimerConfigDlg.h"

namespace {

// The names of the file types are for people; the patterns are not.
constexpr const char* kSetupFilter = N_("Race setups (*.json)|*.json|All files (*.*)|*.*||");
// Beside the last port, in the same section of the store.
constexpr const char* kSetupFolderValue = "SetupFolder";

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

CString Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return CString(text);
}

// The permission bits a new file gets from an open(O_CREAT, 0666): what the umask allows.
// Read from the kernel's status, as setting the umask to learn it would change it under other
// threads.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:")) {
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 0644;
}

// Puts the whole text in place of the file's, or says why it could not. The old setup stays
// whole until the new one is complete on disk: a save cut short by a full card or a power cut
// at the track loses neither. A file saved over keeps its permissions; a device or a pipe is
// not a setup, and is left as it is rather than replaced by a file.
std::string WriteWhole(const std::string& path, const std::string& text) {
    mode_t mode = NewFileMode();
    if (struct stat old {}; ::stat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return std::strerror(EISDIR);
        if (!S_ISREG(old.st_mode)) return _("It is not a regular file");
        mode = old.st_mode & 0777;
    }
    if (afx::ReplaceStoreFile(path, text, mode)) return "";
    return std::strerror(errno);
}

}  // namespace

// The folder a setup was last opened from or saved to, while it is there; the home folder
// the first time.
CString CTimerConfigDlg::SetupFolder() {
    const CString folder =
        AfxGetApp()->GetProfileString(timerlink::kStoredPort.section, kSetupFolderValue, "");
    std::error_code error;
    if (!folder.IsEmpty() && std::filesystem::is_directory(std::string(folder.Text()), error))
        return folder;
    return CString(HomeFolder());
}

void CTimerConfigDlg::RememberSetupFolder(const CFileDialog& dialog) {
    AfxGetApp()->WriteProfileString(timerlink::kStoredPort.section, kSetupFolderValue,
                                    dialog.GetFolderPath());
}

// The timer gave no reply to any query: told as a connect that got none.
void CTimerConfigDlg::WarnUnanswered() {
    Warn(timerlink::Tell(timerlink::Unanswered(m_pSession->StrayBytes()), m_strPortName));
}

void CTimerConfigDlg::OnSaveSetup() {
    // What is saved is shown in the fields afterwards: an edit still in them is settled first.
    if (!IsConnected() || !SettleUnsentEdits(kSavingSetup) || !IsConnected()) return;
    CFileDialog dialog(FALSE, "json", "race-setup.json", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       _(kSetupFilter), this);
    dialog.m_ofn.strTitle = _("Save the timer's settings as a race setup");
    dialog.m_ofn.strInitialDir = SetupFolder();
    if (dialog.DoModal() != IDOK) return;
    RememberSetupFolder(dialog);

    // Read now, not taken from the window: the file holds what the timer holds.
    const timerlink::TimerSettings settings = m_pSession->ReadSettings();
    if (m_pSession->Ended()) return;  // a lost line has been told; an ending program says no more
    ShowSettings(settings);
    if (!settings.anyReply) {
        WarnUnanswered();
        return;
    }

    const std::string port(m_strPortName.Text());
    timerlink::TimerReport report{
        port, timerlink::DescribePortName(port), {}, m_pSession->SetupConfirmed(), settings};
    report.version[0] = m_pSession->VersionFirstLine();
    report.version[1] = m_pSession->VersionSecondLine();
    const std::string path(dialog.GetPathName().Text());
    if (const std::string why = WriteWhole(path, timerlink::SetupJson(report) + "\n");
        !why.empty()) {
        AfxMessageBox(
            Joined({basics::Formatted(_("The setup could not be saved to %s."),
                                      basics::ShownText(path).c_str()),
                    why + "."}),
            MB_ICONWARNING);
        return;
    }
    const std::vector<std::string> unread = settings.Unread();
    if (unread.empty()) return;
    std::string names;
    for (const std::string& name : unread) names += (names.empty() ? "" : ", ") + name;
    AfxMessageBox(
        Joined({basics::Formatted(
                    _("The setup was saved, but the timer gave no valid value for: %s."),
                    names.c_str()),
                _("Opening this setup later leaves those settings as they are.")}),
        MB_ICONWARNING);
}

void CTimerConfigDlg::OnOpenSetup() {
    if (!IsConnected() || !SettleUnsentEdits(kOpeningSetup) || !IsConnected()) return;
    CFileDialog dialog(TRUE, "json", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       _(kSetupFilter), this);
    dialog.m_ofn.strTitle = _("Open a race setup to send to the timer");
    dialog.m_ofn.strInitialDir = SetupFolder();
    if (dialog.DoModal() != IDOK) return;
    RememberSetupFolder(dialog);

    // The whole file is checked before anything goes to the timer: a setup that is wrong in
    // one place may be wrong in others that read well.
    const timerlink::SettingsFileReading file =
        timerlink::ReadSettingsFile(std::string(dialog.GetPathName().Text()));
    if (!file.problems.empty()) {
        std::vector<std::string> lines{
            _("This setup cannot be used; nothing was sent to the timer.")};
        lines.insert(lines.end(), file.problems.begin(), file.problems.end());
        AfxMessageBox(Joined(lines), MB_ICONWARNING);
        return;
    }

    const timerlink::TimerSettings before = m_pSession->ReadSettings();
    if (m_pSession->Ended()) return;
    ShowSettings(before);
    if (!before.anyReply) {
        WarnUnanswered();
        return;
    }
    const std::vector<timerlink::Change> changed = timerlink::Differing(file.changes, before);
    if (changed.empty()) {
        AfxMessageBox(Joined({_(timerlink::kNothingToChange), _("Nothing was sent to the timer.")}),
                      MB_ICONINFORMATION);
        return;
    }
    std::vector<std::string> question{_("This setup changes these settings of the timer:")};
    for (const timerlink::Change& change : changed)
        question.push_back(timerlink::ChangeLine(change, before));
    question.insert(question.end(), {"", _("Send these changes to the timer?")});
    if (AfxMessageBox(Joined(question), MB_ICONQUESTION | MB_YESNO) != IDYES) return;

    const bool lanesEchoed = timerlink::SendChanges(*m_pSession, changed);
    if (m_pSession->Ended()) return;
    const timerlink::TimerSettings after = m_pSession->ReadSettings();
    if (m_pSession->Ended()) return;
    ShowSettings(after);
    if (!lanesEchoed) Warn(timerlink::Tell(timerlink::Failure::LanesNotSet, m_strPortName));
    if (!after.anyReply) {
        WarnUnanswered();
        return;
    }
    std::vector<std::string> notTaken;
    for (const timerlink::Change& change : timerlink::NotTaken(file.changes, after, lanesEchoed))
        if (const auto line = timerlink::NotTakenLine(change, after)) notTaken.push_back(*line);
    if (!notTaken.empty()) AfxMessageBox(Joined(notTaken), MB_ICONWARNING);
}
