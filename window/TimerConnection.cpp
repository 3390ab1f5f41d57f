// Bringing the timer in and letting it go: Connect, Refresh, Disconnect, and the release
// when the window closes.

#include "link/port_holder.h"
#include "link/serial_line.h"
#include "window/TimerConfigDlg.h"

using timerlink::Mode;

void CTimerConfigDlg::OnConnect() {
    // Also puts every held field back into its control, so unsent edits are undone.
    m_strVersion = "";
    UpdateData(FALSE);

    CString strPort;
    m_cboPort.GetWindowText(strPort);

    HANDLE hPort = INVALID_HANDLE_VALUE;
    switch (timerlink::OpenPort(strPort, hPort)) {
        case timerlink::OpenResult::Busy:
            AfxMessageBox(WithCause("Port is already in use by another process",
                                    timerlink::HolderLine(strPort)),
                          MB_ICONWARNING);
            return;
        case timerlink::OpenResult::Denied: {
            // On Linux a refused open is a matter of the device's owner, group and bits.
            CString strFirstLine;
            strFirstLine.Format("Permission denied on %s.", strPort.GetString());
            AfxMessageBox(WithCause(strFirstLine, timerlink::CauseOfRefusal(strPort, m_systemView)),
                          MB_ICONWARNING);
            return;
        }
        case timerlink::OpenResult::Absent:
        case timerlink::OpenResult::Opened:
            break;
    }

    bool bSerialLine = false;
    if (hPort != INVALID_HANDLE_VALUE && timerlink::ConfigurePort(hPort)) {
        bSerialLine = true;
        m_strVersion = timerlink::SendCommand(hPort, timerlink::kVersionProbe);
        // A timer still in setup mode from an earlier session may not answer "V";
        // leaving setup mode makes it answer with a line instead.
        if (m_strVersion.IsEmpty())
            m_strVersion = timerlink::SendCommand(hPort, timerlink::kLeaveSetup);
    }

    if (!m_strVersion.IsEmpty()) {
        m_hPort = hPort;
        m_strLinePort = timerlink::PortWithDevice(strPort);
        m_strVersion += "\r\n";
        m_strVersion += ReadLine(m_hPort);
        UpdateData(FALSE);

        // The timer may send a few other lines before it confirms setup mode.
        CString strReply = SendCommand(timerlink::kEnterSetup);
        if (!timerlink::IsSetupConfirmed(strReply)) {
            int nCount = 0;
            for (;;) {
                strReply = ReadLine(m_hPort);
                if (m_hPort == INVALID_HANDLE_VALUE) break;  // the line is gone, and said so
                if (++nCount > 3) {
                    AfxMessageBox("Could not put timer into setup mode!", MB_ICONWARNING);
                    break;
                }
                if (timerlink::IsSetupConfirmed(strReply)) break;
            }
        }

        AfxGetApp()->WriteProfileString("Settings", "ComPort", strPort);
        RefreshSettings();
        UpdateControlStates();
        return;
    }

    if (hPort != INVALID_HANDLE_VALUE) CloseHandle(hPort);
    // A port that opened but is no serial line gets no cause: nothing more is known of it.
    CString strCause;
    if (hPort == INVALID_HANDLE_VALUE)
        strCause = timerlink::CauseOfAbsence(strPort, m_systemView);
    else if (bSerialLine)
        strCause = timerlink::CauseOfSilence(strPort, m_systemView);
    AfxMessageBox(WithCause(CString("Timer not responding on ") + strPort, strCause),
                  MB_ICONWARNING);
    UpdateControlStates();
}

void CTimerConfigDlg::RefreshSettings() {
    const CString strTimeout = SendCommand(timerlink::kTimeoutQuery);
    const CString strFinish = SendCommand(timerlink::ModeQuery(Mode::Finish));
    const CString strGate = SendCommand(timerlink::ModeQuery(Mode::Gate));
    const CString strSegment = SendCommand(timerlink::ModeQuery(Mode::Segment));
    const CString strDigit = SendCommand(timerlink::ModeQuery(Mode::Digit));
    const CString strLanes = SendCommand(timerlink::kLanesQuery);
    // A lost line told nothing: the settings shown stay as they were.
    if (m_hPort == INVALID_HANDLE_VALUE) return;

    m_nRaceTimeout = timerlink::ReadReplyNumber(strTimeout);
    timerlink::ApplyModeReply(Mode::Finish, strFinish, m_bFinishMode, m_strFinishText);
    timerlink::ApplyModeReply(Mode::Gate, strGate, m_bGateMode, m_strGateText);
    timerlink::ApplyModeReply(Mode::Segment, strSegment, m_bSegmentMode, m_strSegmentText);
    timerlink::ApplyModeReply(Mode::Digit, strDigit, m_bDigitMode, m_strDigitText);
    timerlink::ApplyLanesReply(strLanes, LaneFields());
    UpdateData(FALSE);
}

void CTimerConfigDlg::OnRefresh() {
    RefreshSettings();
}

void CTimerConfigDlg::OnDisconnect() {
    ReleasePort();
    UpdateControlStates();
}

void CTimerConfigDlg::OnDestroy() {
    CDialog::OnDestroy();
    if (m_hPort != INVALID_HANDLE_VALUE) ReleasePort();
}

void CTimerConfigDlg::EndLostConnection() {
    CloseHandle(m_hPort);
    m_hPort = INVALID_HANDLE_VALUE;
    UpdateControlStates();
    AfxMessageBox(CString("The connection to ") + m_strLinePort + " was lost.", MB_ICONWARNING);
}

CString CTimerConfigDlg::WithCause(const CString& strFirstLine, const CString& strCause) {
    if (strCause.IsEmpty()) return strFirstLine;
    return strFirstLine + "\r\n" + strCause;
}

void CTimerConfigDlg::ReleasePort() {
    // "X" takes the timer out of setup mode; it answers, but nobody waits for that.
    timerlink::WriteCommand(m_hPort, timerlink::kLeaveSetup);
    CloseHandle(m_hPort);
    m_hPort = INVALID_HANDLE_VALUE;
}
