#pragma once
// The main window: the port box, the timer's version, and every setting of the timer with
// the button that changes it.

#include <memory>

#include "link/cause_finder.h"
#include "link/failure.h"
#include "link/timer_commands.h"
#include "link/timer_session.h"
#include "platform/afx/afx.h"
#include "platform/comm/comm.h"
#include "resources/resource.h"

class CTimerConfigDlg : public CDialog {
  public:
    explicit CTimerConfigDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_TIMERCONFIG_DIALOG };

    BOOL m_bDigitMode = 0;
    BOOL m_bSegmentMode = 0;
    BOOL m_bFinishMode = 0;
    BOOL m_bGateMode = 0;
    // The conversation with the connected timer, which owns the open port; none while
    // disconnected. Kept after a lost line until the next Connect, lost and portless.
    std::unique_ptr<timerlink::TimerSession> m_pSession;
    // The port as the user named it: the stored one at the start, the connected one after.
    CString m_strPortName;
    CButton m_btnFinishMode;
    CButton m_btnSegmentMode;
    CButton m_btnDigitMode;
    CButton m_btnRefresh;
    CButton m_btnDisconnect;
    CButton m_btnConnect;
    CButton m_btnSetTimeout;
    CComboBox m_cboPort;
    CString m_strVersion;
    int m_nRaceTimeout = 0;
    CString m_strDigitText;
    CString m_strFinishText;
    CString m_strSegmentText;
    BOOL m_bLane1 = 0;
    BOOL m_bLane2 = 0;
    BOOL m_bLane3 = 0;
    BOOL m_bLane4 = 0;
    BOOL m_bLane5 = 0;
    BOOL m_bLane6 = 0;
    CString m_strGateText;

    // Where the causes of a failed connection are looked for (tests point it at fake trees).
    timerlink::SystemView m_systemView;

    void FillPortList();

    // Connection.
    bool IsConnected() const;
    void RefreshSettings();
    void UpdateControlStates();

  protected:
    HICON m_hIcon;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHangUp() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnConnect();
    afx_msg void OnFindPort();
    afx_msg void OnDropDownPort();
    afx_msg void OnEditChangePort();
    afx_msg void OnDisconnect();
    afx_msg void OnRefresh();
    afx_msg void OnDestroy();
    afx_msg void OnSetTimeout();
    afx_msg void OnChangeFinishMode();
    afx_msg void OnChangeSegmentMode();
    afx_msg void OnChangeDigitMode();
    afx_msg void OnChangeGateMode();
    afx_msg void OnSetActiveLanes();
    afx_msg void OnShowHelp();
    afx_msg void OnAbout();
    afx_msg void OnOpenSetup();
    afx_msg void OnSaveSetup();

    DECLARE_MESSAGE_MAP()

  private:
    timerlink::LaneFields LaneFields();
    timerlink::LaneValues LaneFieldValues();
    void SetLaneFields(const timerlink::LaneValues& lanes);
    // What the timer last reported holding, set beside the fields that show it: an edit is
    // unsent while its control differs from these.
    int m_nHeldTimeout = 0;
    timerlink::LaneValues m_heldLanes{};
    void NoteWhatTheTimerHolds();
    // Puts settings just read into the fields, as a refresh does.
    void ShowSettings(const timerlink::TimerSettings& settings);
    bool TimeoutUnsent() const;
    bool LanesUnsent() const;

  public:
    // What would leave an unsent edit behind, in the words of the question about it.
    struct NextStep {
        const char* question;  // "Send before closing the window?"
        const char* answers;   // what Yes, No and Cancel each do
    };

  private:
    static const NextStep kClosing, kSavingSetup, kOpeningSetup;
    // Asks, when an edit is unsent, whether to send it, drop it or stay; true when the window
    // may close.
    bool MayClose();
    // The same before any next step: true when it may go on (the edit sent, or dropped and the
    // fields showing what the timer holds again).
    bool SettleUnsentEdits(const NextStep& next);
    void SendLanes();
    // Tooltips, which screen readers also tell, on every control that does something.
    void ShowControlTips();
    static CString PortTip(const CString& strDevice);
    void ChangeMode(timerlink::Mode mode, BOOL currentFlag);
    // The kernel reported the line gone, and the session closed it without a word into it:
    // say so.
    void EndLostConnection();
    // A failure's warning box: its first line, and the cause's line under it when one is known.
    static void Warn(const timerlink::FailureText& text);
    void WarnUnanswered();
    // Where the file dialogs for setups start, and remembering where the user went.
    static CString SetupFolder();
    static void RememberSetupFolder(const CFileDialog& dialog);
};
