// Bringing the timer in and letting it go: Connect, Refresh, Disconnect, and the release
// when the window closes.

#include "link/port_holder.h"
#include "link/serial_line.h"
#include "link/stored_port.h"
#include "link/timer_session.h"
#include "window/TimerConfigDlg.h"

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
    timerlink::TimerSession session = Session(hPort);
    if (hPort != INVALID_HANDLE_VALUE && timerlink::ConfigurePort(hPort)) {
        bSerialLine = true;
        m_strVersion = session.Probe();
    }
    if (session.Stopped()) {
        // Asked to end before the timer answered: it is let go at once, without a word more.
        session.Release();
        CloseHandle(hPort);
        return;
    }

    if (!m_strVersion.IsEmpty()) {
        m_hPort = hPort;
        m_strLinePort = timerlink::PortWithDevice(strPort);
        m_strVersion += "\r\n";
        m_strVersion += session.ReadLine();
        UpdateData(FALSE);

        // A lost line has been told already, and an ending program asks nothing more.
        if (!session.EnterSetup() && !session.Ended())
            AfxMessageBox("Could not put timer into setup mode!", MB_ICONWARNING);

        AfxGetApp()->WriteProfileString(timerlink::kStoredPort.section,
                                        timerlink::kStoredPort.value, strPort);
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
    timerlink::TimerSession session = Session(m_hPort);
    const timerlink::TimerSettings settings = session.ReadSettings();
    // A lost line told nothing, and an ending program shows nothing new: the settings shown
    // stay as they were.
    if (session.Ended()) return;

    m_nRaceTimeout = settings.timeout.value_or(0);
    ApplyMode(settings.finish, m_bFinishMode, m_strFinishText);
    ApplyMode(settings.gate, m_bGateMode, m_strGateText);
    ApplyMode(settings.segment, m_bSegmentMode, m_strSegmentText);
    ApplyMode(settings.digit, m_bDigitMode, m_strDigitText);
    timerlink::ApplyLanes(settings.lanes, LaneFields());
    UpdateData(FALSE);
}

// An unrecognised reply keeps the flag, so a later change question still offers the switch
// from the state last read.
void CTimerConfigDlg::ApplyMode(const timerlink::ModeReading& reading, BOOL& bFlag,
                                CString& strText) {
    if (reading.flag) bFlag = *reading.flag;
    strText = reading.text;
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
    Session(m_hPort).Release();
    CloseHandle(m_hPort);
    m_hPort = INVALID_HANDLE_VALUE;
}

timerlink::TimerSession CTimerConfigDlg::Session(HANDLE hPort) {
    // A request to end the program lets the exchange under way finish and sends nothing more.
    return timerlink::TimerSession(
        hPort, [] { return AfxCloseRequested(); },
        [this, hPort] {
            if (hPort == m_hPort) EndLostConnection();
        });
}
