// The main window: opening, data exchange, enabling rule, the minimized icon and the port
// list.

#include "window/TimerConfigDlg.h"

#include "link/port_description.h"
#include "link/serial_line.h"
#include "link/stored_port.h"

BEGIN_MESSAGE_MAP(CTimerConfigDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_CONNECT, &CTimerConfigDlg::OnConnect)
ON_BN_CLICKED(IDC_FIND_PORT, &CTimerConfigDlg::OnFindPort)
ON_CBN_DROPDOWN(IDC_PORT, &CTimerConfigDlg::OnDropDownPort)
ON_CBN_EDITCHANGE(IDC_PORT, &CTimerConfigDlg::OnEditChangePort)
ON_BN_CLICKED(IDC_SET_TIMEOUT, &CTimerConfigDlg::OnSetTimeout)
ON_BN_CLICKED(IDC_DISCONNECT, &CTimerConfigDlg::OnDisconnect)
ON_BN_CLICKED(IDC_REFRESH, &CTimerConfigDlg::OnRefresh)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_CHANGE_FINISH_MODE, &CTimerConfigDlg::OnChangeFinishMode)
ON_BN_CLICKED(IDC_CHANGE_SEGMENT_MODE, &CTimerConfigDlg::OnChangeSegmentMode)
ON_BN_CLICKED(IDC_CHANGE_DIGIT_MODE, &CTimerConfigDlg::OnChangeDigitMode)
ON_BN_CLICKED(IDC_SET_ACTIVE_LANES, &CTimerConfigDlg::OnSetActiveLanes)
ON_BN_CLICKED(IDC_CHANGE_GATE_MODE, &CTimerConfigDlg::OnChangeGateMode)
ON_BN_CLICKED(IDC_SHOW_HELP, &CTimerConfigDlg::OnShowHelp)
ON_BN_CLICKED(IDC_ABOUT, &CTimerConfigDlg::OnAbout)
ON_BN_CLICKED(IDC_OPEN_SETUP, &CTimerConfigDlg::OnOpenSetup)
ON_BN_CLICKED(IDC_SAVE_SETUP, &CTimerConfigDlg::OnSaveSetup)
END_MESSAGE_MAP()

CTimerConfigDlg::CTimerConfigDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

void CTimerConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANGE_FINISH_MODE, m_btnFinishMode);
    DDX_Control(pDX, IDC_CHANGE_SEGMENT_MODE, m_btnSegmentMode);
    DDX_Control(pDX, IDC_CHANGE_DIGIT_MODE, m_btnDigitMode);
    DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
    DDX_Control(pDX, IDC_DISCONNECT, m_btnDisconnect);
    DDX_Control(pDX, IDC_CONNECT, m_btnConnect);
    DDX_Control(pDX, IDC_SET_TIMEOUT, m_btnSetTimeout);
    DDX_Control(pDX, IDC_PORT, m_cboPort);
    DDX_Text(pDX, IDC_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_RACE_TIMEOUT, m_nRaceTimeout);
    DDV_MinMaxInt(pDX, m_nRaceTimeout, 0, timerlink::kLongestRaceTimeout);
    DDX_Text(pDX, IDC_DIGIT_TEXT, m_strDigitText);
    DDX_Text(pDX, IDC_FINISH_TEXT, m_strFinishText);
    DDX_Text(pDX, IDC_SEGMENT_TEXT, m_strSegmentText);
    int nID = IDC_LANE1;
    for (BOOL* lane : LaneFields()) DDX_Check(pDX, nID++, *lane);
    DDX_Text(pDX, IDC_GATE_TEXT, m_strGateText);
}

BOOL CTimerConfigDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    ShowControlTips();

    FillPortList();

    m_strPortName = AfxGetApp()->GetProfileString(timerlink::kStoredPort.section,
                                                  timerlink::kStoredPort.value, "");
    // With no port stored, the only port present is surely the one to try.
    if (m_strPortName.IsEmpty() && m_cboPort.GetCount() == 1) m_cboPort.GetLBText(0, m_strPortName);
    if (!m_strPortName.IsEmpty()) m_cboPort.SetWindowText(m_strPortName);
    OnEditChangePort();

    UpdateControlStates();
    return TRUE;
}

// Enter in a field does what the button beside it does: a timeout typed and confirmed with
// Enter is sent, lanes ticked and confirmed with Enter are set, and a port name typed and
// confirmed connects. Closing the window there would drop what was just typed. While
// connected, Enter in the port box has nothing to do. Enter anywhere else reads the fields and
// closes the window, as a dialog's OK does, once nothing unsent is left behind unasked.
void CTimerConfigDlg::OnOK() {
    const CWnd* pFocus = GetFocus();
    const int nFocusID = pFocus != nullptr ? pFocus->GetDlgCtrlID() : 0;
    const bool onLane = nFocusID >= IDC_LANE1 && nFocusID <= IDC_LANE6;
    if (nFocusID == IDC_RACE_TIMEOUT && m_btnSetTimeout.IsWindowEnabled()) {
        OnSetTimeout();
    } else if (onLane && GetDlgItem(IDC_SET_ACTIVE_LANES)->IsWindowEnabled()) {
        OnSetActiveLanes();
    } else if (nFocusID == IDC_PORT) {
        if (m_btnConnect.IsWindowEnabled()) OnConnect();
    } else if (MayClose()) {
        CDialog::OnOK();
    }
}

timerlink::LaneFields CTimerConfigDlg::LaneFields() {
    return {&m_bLane1, &m_bLane2, &m_bLane3, &m_bLane4, &m_bLane5, &m_bLane6};
}

timerlink::LaneValues CTimerConfigDlg::LaneFieldValues() {
    timerlink::LaneValues lanes{};
    const timerlink::LaneFields fields = LaneFields();
    for (size_t i = 0; i < lanes.size(); ++i) lanes[i] = *fields[i];
    return lanes;
}

void CTimerConfigDlg::SetLaneFields(const timerlink::LaneValues& lanes) {
    const timerlink::LaneFields fields = LaneFields();
    for (size_t i = 0; i < lanes.size(); ++i) *fields[i] = lanes[i];
}

void CTimerConfigDlg::UpdateControlStates() {
    const BOOL connected = IsConnected();
    m_btnConnect.EnableWindow(!connected);
    // The connected timer's port is this window's: a search would only find it taken.
    GetDlgItem(IDC_FIND_PORT)->EnableWindow(!connected);
    m_btnDisconnect.EnableWindow(connected);
    m_btnSetTimeout.EnableWindow(connected);
    m_btnRefresh.EnableWindow(connected);
    m_btnFinishMode.EnableWindow(connected);
    m_btnSegmentMode.EnableWindow(connected);
    m_btnDigitMode.EnableWindow(connected);
    GetDlgItem(IDC_SET_ACTIVE_LANES)->EnableWindow(connected);
    GetDlgItem(IDC_CHANGE_GATE_MODE)->EnableWindow(connected);
    // A setup is read from the timer or sent to it.
    GetDlgItem(IDC_OPEN_SETUP)->EnableWindow(connected);
    GetDlgItem(IDC_SAVE_SETUP)->EnableWindow(connected);
    // A connected window watches its line while it waits for the user, so that an adapter
    // pulled meanwhile is told at once rather than at the next click.
    WatchForHangUp(connected ? m_pSession->Port() : INVALID_HANDLE_VALUE);
}

// The line hung up while the window waited for the user: told as a loss met during an
// exchange is, and nothing more is written to it.
void CTimerConfigDlg::OnHangUp() {
    if (IsConnected()) m_pSession->LineGone();
}

void CTimerConfigDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTimerConfigDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// Each port with the adapter it leads to beside it in the list: the name alone does not tell
// two adapters apart. Only the bare names go into the field, as users type and store them.
// Described from the start, as the list is sized when it opens, before the program hears of
// it; a description is a few reads of the device's attributes and opens nothing.
void CTimerConfigDlg::FillPortList() {
    for (const CString& port : timerlink::DiscoverPorts()) {
        const int nIndex = m_cboPort.AddString(port);
        const timerlink::PortDescription found =
            timerlink::DescribePortName(std::string(port.Text()));
        const std::string maker = found.MakerLine();
        m_cboPort.SetItemDescription(nIndex, maker.empty() ? found.device.c_str() : maker.c_str());
    }
}

// Made anew each time the list opens, so that an adapter plugged in (or pulled out) since the
// window opened shows as it is now. What is typed in the box stays.
void CTimerConfigDlg::OnDropDownPort() {
    m_cboPort.ResetContent();
    FillPortList();
    OnEditChangePort();  // the same name may lead elsewhere now
}

// The box's tooltip says what the name in it leads to, so the user sees which adapter COM33
// is before connecting.
void CTimerConfigDlg::OnEditChangePort() {
    CString strPort;
    m_cboPort.GetWindowText(strPort);
    m_cboPort.SetDescription(PortTip(timerlink::DescribePort(strPort)));
}
