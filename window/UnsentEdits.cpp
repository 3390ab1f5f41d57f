// Never losing an edit the timer has not been sent: a timeout typed or lanes ticked and then
// left there by closing the window (Close, Escape, the close box or Enter), or by a setup saved
// or opened, which shows what the timer then holds.

#include "platform/basics/translation.h"
#include "window/TimerConfigDlg.h"

namespace {

// Each line whole, so that a language can word it its own way.
CString UnsentQuestion(bool timeout, bool lanes, const CTimerConfigDlg::NextStep& next) {
    const char* what = timeout && lanes
                           ? _("The race timeout and the active lanes shown have not been sent to "
                               "the timer.")
                       : timeout ? _("The race timeout shown has not been sent to the timer.")
                                 : _("The active lanes shown have not been sent to the timer.");
    CString question;
    question.Format("%s\r\n%s\r\n\r\n%s", what, _(next.question), _(next.answers));
    return question;
}

}  // namespace

void CTimerConfigDlg::NoteWhatTheTimerHolds() {
    m_nHeldTimeout = m_nRaceTimeout;
    m_heldLanes = LaneFieldValues();
}

// A field that does not read as a number differs from any timeout the timer holds.
bool CTimerConfigDlg::TimeoutUnsent() const {
    BOOL read = FALSE;
    const int typed = static_cast<int>(GetDlgItemInt(IDC_RACE_TIMEOUT, &read));
    return !read || typed != m_nHeldTimeout;
}

bool CTimerConfigDlg::LanesUnsent() const {
    for (size_t i = 0; i < m_heldLanes.size(); ++i) {
        const bool ticked = IsDlgButtonChecked(IDC_LANE1 + static_cast<int>(i)) != 0;
        if (ticked != (m_heldLanes[i] != 0)) return true;
    }
    return false;
}

const CTimerConfigDlg::NextStep CTimerConfigDlg::kClosing{
    N_("Send before closing the window?"),
    N_("Yes: send, then close.  No: close without sending.  Cancel: keep the window open.")};
const CTimerConfigDlg::NextStep CTimerConfigDlg::kSavingSetup{
    N_("Send before saving the setup?"),
    N_("Yes: send, then save.  No: save without sending.  Cancel: save nothing.")};
const CTimerConfigDlg::NextStep CTimerConfigDlg::kOpeningSetup{
    N_("Send before opening a setup?"),
    N_("Yes: send, then open.  No: open without sending.  Cancel: open nothing.")};

bool CTimerConfigDlg::MayClose() {
    return SettleUnsentEdits(kClosing);
}

// Only a connected window has anything to send. Whoever ends the program from outside (a
// signal, a logout) is not asked: nobody may be there to answer.
bool CTimerConfigDlg::SettleUnsentEdits(const NextStep& next) {
    if (AfxCloseRequested() || !IsConnected()) return true;
    const bool timeout = TimeoutUnsent();
    const bool lanes = LanesUnsent();
    if (!timeout && !lanes) return true;

    switch (AfxMessageBox(UnsentQuestion(timeout, lanes, next), MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            // Each is sent as its own button sends it; a value refused on the way (out of
            // range, or not taken by the timer) has been told, and the window stays open.
            if (timeout) {
                OnSetTimeout();
                if (IsConnected() && TimeoutUnsent()) return false;
            }
            if (lanes && IsConnected()) {
                if (!UpdateData(TRUE)) return false;
                SendLanes();
            }
            return !IsConnected() || (!TimeoutUnsent() && !LanesUnsent());
        case IDNO:
            // The fields go back to what the timer holds, so that what follows reads valid
            // fields.
            m_nRaceTimeout = m_nHeldTimeout;
            SetLaneFields(m_heldLanes);
            UpdateData(FALSE);
            return true;
        default:
            return false;
    }
}

void CTimerConfigDlg::OnCancel() {
    if (MayClose()) CDialog::OnCancel();
}
