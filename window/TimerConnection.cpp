// Bringing the timer in and letting it go: Connect, Refresh, Disconnect, and the release
// when the window closes.

#include "link/failure.h"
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
    int nSystemError = 0;
    const timerlink::OpenResult result = timerlink::OpenPort(strPort, hPort, &nSystemError);
    // An absent port reads as a timer that does not answer; any other failure is told as it
    // is, and nothing else changes: the control states are not touched.
    if (result != timerlink::OpenResult::Opened && result != timerlink::OpenResult::Absent) {
        Warn(timerlink::Tell(timerlink::OpenFailure(result), strPort, m_systemView, nSystemError));
        return;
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
            Warn(timerlink::Tell(timerlink::Failure::SetupNotConfirmed, strPort));

        AfxGetApp()->WriteProfileString(timerlink::kStoredPort.section,
                                        timerlink::kStoredPort.value, strPort);
        RefreshSettings();
        UpdateControlStates();
        return;
    }

    if (hPort != INVALID_HANDLE_VALUE) CloseHandle(hPort);
    using timerlink::Failure;
    const Failure failure = hPort == INVALID_HANDLE_VALUE ? Failure::NoSuchPort
                            : bSerialLine ? timerlink::Unanswered(session.StrayBytes())
                                          : Failure::NotSerial;
    Warn(timerlink::Tell(failure, strPort, m_systemView));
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
    Warn(timerlink::TellLineLost(m_strLinePort));
}

void CTimerConfigDlg::Warn(const timerlink::FailureText& text) {
    AfxMessageBox(text.Lines("\r\n"), MB_ICONWARNING);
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
