/*
 * Keeps the one application object behind a file-local pointer and names it after the running
 * executable when no name is given. Profile reads and writes go to a per-user store whose path is
 * built from the registry key and the application name. Help is looked up from the main dialog's
 * help id plus a base number, then shown through the current backend, or replaced by a message box
 * when no topic matches.
 */
#include "platform/afx/app.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/afx/backend.h"
#include "platform/afx/dialog.h"
#include "platform/afx/profile_store.h"
#include "platform/afx/resources.h"

namespace {

CWinApp* theApp = nullptr;

// The executable's file name without its extension, as the program's name.
std::string ExecutableName() {
    std::string path;
    char buffer[4096];
    // readlink writes no terminating null, so only a length strictly below the buffer size is
    // taken; a full buffer may mean the path was cut off.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer) {
        path.assign(buffer, static_cast<size_t>(n));
        // The kernel marks an executable replaced on disk while running (a rebuild).
        constexpr std::string_view kDeleted = " (deleted)";
        if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    } else {
        // When the link cannot be read, the short name the process was invoked under is used
        // instead.
        path = program_invocation_short_name;
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    // dot > 0 keeps a name that starts with a dot, such as ".hidden", whole; "/usr/bin/app.bin"
    // gives "app".
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (theApp != nullptr) {
        std::fprintf(stderr, "zelvora: a second application object was made\n");
        // A second object aborts rather than quietly replacing the first, because AfxGetApp hands
        // out this one pointer.
        std::abort();
    }
    theApp = this;
    m_strAppName = lpszAppName != nullptr ? CString(lpszAppName) : CString(ExecutableName());
}

CWinApp::~CWinApp() {
    // The pointer is cleared only while it still points at this object.
    if (theApp == this) theApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    const CString fallback(lpszDefault);
    if (lpszSection == nullptr || lpszEntry == nullptr) return fallback;
    const auto value =
        afx::ReadProfileValue(afx::ProfileStorePath(m_strRegistryKey.Text(), m_strAppName.Text()),
                              lpszSection, lpszEntry);
    return value ? CString(*value) : fallback;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    if (lpszSection == nullptr || lpszEntry == nullptr || lpszValue == nullptr) return FALSE;
    return afx::WriteProfileValue(
               afx::ProfileStorePath(m_strRegistryKey.Text(), m_strAppName.Text()), lpszSection,
               lpszEntry, lpszValue)
               ? TRUE
               : FALSE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return afx::FindIcon(static_cast<int>(nIDResource));
}

void CWinApp::OnHelp() {
    const auto* window = dynamic_cast<const CDialog*>(m_pMainWnd);
    if (window != nullptr) WinHelp(afx::kHelpContextBase + window->m_nIDHelp);
}

void CWinApp::WinHelp(DWORD dwData) {
    if (const afx::HelpTopic* topic = afx::FindHelpTopic(dwData); topic != nullptr) {
        afx::CurrentBackend().ShowHelp(*topic);
    } else {
        AfxMessageBox("No help is available here.", MB_ICONINFORMATION);
    }
}

CWinApp* AfxGetApp() {
    return theApp;
}

// The toolkits host every control themselves and draw them in their own style.
void AfxEnableControlContainer() {}
BOOL Enable3dControlsStatic() {
    return TRUE;
}
