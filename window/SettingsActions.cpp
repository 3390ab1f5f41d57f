// Changing the timer's settings: the race timeout, the four modes and the active lanes.

#include "platform/basics/translation.h"
#include "window/TimerConfigDlg.h"

using timerlink::Mode;

namespace {

// The question describes the state last read from the timer and offers the other one: what
// it is now on the first line, the change on the second, each translated whole.
CString ModeQuestion(Mode mode, BOOL currentFlag) {
    const bool set = currentFlag == 1;
    const char* now = nullptr;
    const char* change = nullptr;
    switch (mode) {
        case Mode::Finish:
            now = set ? _("Finish line is currently set to detect a finish when the pin goes high "
                          "(+5v).")
                      : _("Finish line is currently set to detect a finish when the pin goes low "
                          "(0v/GND).");
            change = set ? _("Switch to finish on pin low (GND)?")
                         : _("Switch to finish on pin high (+5v)?");
            break;
        case Mode::Segment:
            now = set ? _("Currently set to raise a pin high (+5v) to turn on a segment.")
                      : _("Currently set to pull a pin low (0v/GND) to turn on a segment.");
            change = set ? _("Switch to segment active on pin low (0v/GND)?")
                         : _("Switch to segment active on pin high (+5v)?");
            break;
        case Mode::Digit:
            now = set ? _("Currently set to raise a pin high (+5v) to turn on a digit.")
                      : _("Currently set to pull a pin low (0v/GND) to turn on a digit.");
            change = set ? _("Switch to digit active on pin low (0v/GND)?")
                         : _("Switch to digit active on pin high (+5v)?");
            break;
        case Mode::Gate:
            now = set ? _("Starting Gate Switch is currently set to ON when the gate is closed and "
                          "OFF when gate is open.")
                      : _("Starting Gate Switch is currently set to OFF when gate is closed and ON "
                          "when gate is open.");
            change = set ? _("Switch to OFF when gate is closed?")
                         : _("Switch to ON when gate is closed?");
            break;
    }
    return CString(now) + "\r\n" + change;
}

}  // namespace

void CTimerConfigDlg::OnSetTimeout() {
    // A value the user was just told is invalid never goes to the timer.
    if (!UpdateData(TRUE) || !m_pSession) return;
    const std::optional<int> nHeld = m_pSession->SetTimeout(m_nRaceTimeout);
    if (m_pSession->Ended()) return;  // the line is gone, or the program ends: the field stays
    m_nRaceTimeout = nHeld.value_or(0);
    m_nHeldTimeout = m_nRaceTimeout;
    UpdateData(FALSE);
}

void CTimerConfigDlg::ChangeMode(Mode mode, BOOL currentFlag) {
    if (AfxMessageBox(ModeQuestion(mode, currentFlag), MB_ICONQUESTION | MB_YESNO) == IDYES &&
        m_pSession)
        m_pSession->ChangeMode(mode, currentFlag);
    // Whatever the answer, show what the timer now holds.
    RefreshSettings();
}

void CTimerConfigDlg::OnChangeFinishMode() {
    ChangeMode(Mode::Finish, m_bFinishMode);
}
void CTimerConfigDlg::OnChangeSegmentMode() {
    ChangeMode(Mode::Segment, m_bSegmentMode);
}
void CTimerConfigDlg::OnChangeDigitMode() {
    ChangeMode(Mode::Digit, m_bDigitMode);
}
void CTimerConfigDlg::OnChangeGateMode() {
    ChangeMode(Mode::Gate, m_bGateMode);
}

void CTimerConfigDlg::OnSetActiveLanes() {
    if (AfxMessageBox(_("Are you sure you want to change the active lanes?"),
                      MB_ICONQUESTION | MB_YESNO) != IDYES) {
        RefreshSettings();  // puts the boxes back to the lanes the timer holds
        return;
    }
    // The ticks are read with the rest of the window; if any field is invalid, nothing is sent.
    if (!UpdateData(TRUE)) return;
    SendLanes();
}

// The lanes as the fields hold them, once the user has agreed.
void CTimerConfigDlg::SendLanes() {
    if (!m_pSession) return;
    const timerlink::LaneValues lanes = LaneFieldValues();
    if (m_pSession->SetLanes(lanes)) {
        m_heldLanes = lanes;
    } else if (!m_pSession->Ended()) {
        // A lost line has been reported already; no echo was to be had.
        Warn(timerlink::Tell(timerlink::Failure::LanesNotSet, CString()));
    }
}
