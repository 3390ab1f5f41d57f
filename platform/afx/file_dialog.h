#pragma once
// The file dialog: a file to open or a name to save to, chosen in the desktop's own dialog,
// so that it looks and behaves as every other program's there (Wayland and sandboxes too).

#include "platform/afx/cstring.h"
#include "platform/afx/wnd.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
  public:
    // `lpszFilter` is pairs of a label and its patterns, each ended by '|', the list by a
    // second '|': "Race setups (*.json)|*.json|All files (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK once a file was chosen, IDCANCEL otherwise. A save's name without an extension
    // gets the default one; when that names a file already there, replacing it is asked first
    // (the desktop's dialog asked about the name as typed).
    virtual int DoModal();

    CString GetPathName() const;    // the whole path chosen
    CString GetFileName() const;    // its name without the folder
    CString GetFolderPath() const;  // the folder it is in

    // Set before DoModal: the folder shown at the start (empty: the toolkit's choice) and the
    // dialog's title (empty: "Open" or "Save As").
    struct Settings {
        DWORD Flags = 0;
        CString strInitialDir;
        CString strTitle;
    } m_ofn;

  private:
    bool open_;
    CString defaultExtension_;
    CString fileName_;
    CString filter_;
    CString path_;
};
