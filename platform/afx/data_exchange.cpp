// Data exchange between a dialog's fields and its controls, with the framework's own texts
// for a field that does not parse or validate.

#include <string>
#include <string_view>

#include "platform/afx/app.h"
#include "platform/afx/dialog.h"
#include "platform/basics/number_text.h"

namespace {

// Unwinds DoDataExchange from a failed field back to UpdateData; never seen by the program.
struct ExchangeFailed {};

afx::DialogPeer& PeerOf(CDataExchange* pDX) {
    return *pDX->m_pDlgWnd->Peer();
}

// Optional surrounding white space, then a whole number within int's range.
bool ParseInt(std::string_view text, int& value) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    const auto parsed = basics::ReadInt(text);
    if (!parsed) return false;
    value = *parsed;
    return true;
}

}  // namespace

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    int value = 0;
    const bool read = window_ != nullptr && ParseInt(window_->GetControlText(nID), value) &&
                      (bSigned || value >= 0);
    if (lpTrans != nullptr) *lpTrans = read ? TRUE : FALSE;
    return read ? static_cast<UINT>(value) : 0;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    if (window_ == nullptr) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

CDataExchange::CDataExchange(CDialog* dlg, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(dlg) {}

void CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = false;
}

void CDataExchange::PrepareEditCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = true;
}

void CDataExchange::Fail() {
    if (afx::DialogPeer* peer = m_pDlgWnd->Peer(); peer != nullptr && m_idLastControl != 0) {
        peer->FocusControl(m_idLastControl);
        if (m_bEditLastControl) peer->SelectAllText(m_idLastControl);
    }
    throw ExchangeFailed{};
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.IsBound()) return;
    pDX->PrepareCtrl(nIDC);
    rControl.Attach(pDX->m_pDlgWnd->Peer(), nIDC);
    pDX->m_pDlgWnd->boundControls_.push_back(&rControl);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = CString(PeerOf(pDX).GetControlText(nIDC));
    } else {
        PeerOf(pDX).SetControlText(nIDC, std::string(value.Text()));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        PeerOf(pDX).SetControlText(nIDC, std::to_string(value));
        return;
    }
    if (!ParseInt(PeerOf(pDX).GetControlText(nIDC), value)) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION | MB_OK);
        pDX->Fail();
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = PeerOf(pDX).GetCheck(nIDC);
    } else {
        PeerOf(pDX).SetCheck(nIDC, value);
    }
}

// Checks only when reading the controls: a held value is shown as it is, in or out of range.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString message;
    message.Format("Please enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(message, MB_ICONEXCLAMATION | MB_OK);
    pDX->Fail();
}
