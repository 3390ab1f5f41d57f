// Bringing the timer in and letting it go: Connect, Refresh, Disconnect, and the release
// when the window closes.

#include "link/failure.h"
#include "link/stored_port.h"
#include "link/timer_session.h"
#include "platform/basics/shown_text.h"
#include "window/TimerConfigDlg.h"
#include "platform/basics/translation.h"

void CTimerConfigDlg::OnConnect() {
    CString strPort;
    m_cboPort.GetWindowText(strPort);
    // No name: nothing to open, and a warning about a timer on "" would mean nothing.
    if (strPort.Text().find_first_not_of(" \t") == std::string_view::npos) {
        AfxMessageBox(_("Type the name of the timer's port, or choose it from the list, then "
                        "press Connect."),
                      MB_ICONWARNING);
        m_cboPort.SetFocus();
        return;
    }

    // Also puts every held field back into its control, so unsent edits are undone.
    m_strVersion = "";
    UpdateData(FALSE);

    m_pSession.reset();  // what is left of a line that was lost
    // A request to end the program lets the exchange under way finish and sends nothing more;
    // a line the kernel reports gone while connected is told and closed.
    timerlink::SessionOpening opening = timerlink::TimerSession::Open(
        strPort, [] { return AfxCloseRequested(); }, [this] { EndLostConnection(); });
    if (!opening.session) {
        Warn(timerlink::Tell(opening.failed, strPort, m_systemView));
        // An absent port, or one that is no serial line, reads as a timer that does not
        // answer; any other failure is told as it is, and nothing else changes: the control
        // states are not touched.
        using timerlink::Failure;
        const Failure failure = opening.failed.failure;
        if (failure == Failure::NoSuchPort || failure == Failure::NotSerial) UpdateControlStates();
        return;
    }

    m_strVersion = opening.session->Probe();
    // Asked to end before the timer answered: it is let go at once, without a word more.
    if (opening.session->Stopped()) return;

    if (m_strVersion.IsEmpty()) {
        const timerlink::Failure failure = timerlink::Unanswered(opening.session->StrayBytes());
        opening.session.reset();
        Warn(timerlink::Tell(failure, strPort, m_systemView));
        UpdateControlStates();
        return;
    }

    m_pSession = std::move(opening.session);
    m_strPortName = strPort;
    m_strVersion += "\r\n";
    m_strVersion += m_pSession->ReadVersionLine();
    UpdateData(FALSE);

    // A lost line has been told already, and an ending program asks nothing more.
    if (!m_pSession->EnterSetup() && !m_pSession->Ended())
        Warn(timerlink::Tell(timerlink::Failure::SetupNotConfirmed, strPort));

    AfxGetApp()->WriteProfileString(timerlink::kStoredPort.section, timerlink::kStoredPort.value,
                                    strPort);
    RefreshSettings();
    UpdateControlStates();
}

void CTimerConfigDlg::RefreshSettings() {
    if (!m_pSession) return;
    const timerlink::TimerSettings settings = m_pSession->ReadSettings();
    // A lost line told nothing, and an ending program shows nothing new: the settings shown
    // stay as they were.
    if (m_pSession->Ended()) return;
    ShowSettings(settings);
}

void CTimerConfigDlg::ShowSettings(const timerlink::TimerSettings& settings) {
    m_nRaceTimeout = settings.timeout.value_or(0);
    timerlink::ApplyMode(settings.finish, m_bFinishMode, m_strFinishText);
    timerlink::ApplyMode(settings.gate, m_bGateMode, m_strGateText);
    timerlink::ApplyMode(settings.segment, m_bSegmentMode, m_strSegmentText);
    timerlink::ApplyMode(settings.digit, m_bDigitMode, m_strDigitText);
    timerlink::ApplyLanes(settings.lanes, LaneFields());
    NoteWhatTheTimerHolds();
    UpdateData(FALSE);
}

void CTimerConfigDlg::OnRefresh() {
    RefreshSettings();
}

void CTimerConfigDlg::OnDisconnect() {
    m_pSession.reset();  // "X", then the port is closed
    UpdateControlStates();
}

void CTimerConfigDlg::OnDestroy() {
    CDialog::OnDestroy();
    m_pSession.reset();
}

bool CTimerConfigDlg::IsConnected() const {
    return m_pSession && !m_pSession->Lost();
}

// Called by the session once it has closed the lost line; the buttons follow at once.
void CTimerConfigDlg::EndLostConnection() {
    if (!m_pSession) return;  // still connecting: the connect tells it
    UpdateControlStates();
    Warn(timerlink::Tell(timerlink::Failure::LineLost, m_pSession->LinePort()));
}

void CTimerConfigDlg::Warn(const timerlink::FailureText& text) {
    // The sentences are the program's own; the port name in them and a holder's command name
    // are not, and are shown escaped.
    const timerlink::FailureText shown{CString(basics::ShownText(text.firstLine.Text())),
                                       CString(basics::ShownText(text.cause.Text()))};
    AfxMessageBox(shown.Lines("\r\n"), MB_ICONWARNING);
}
