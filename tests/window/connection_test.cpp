// Connecting to the timer, reading its settings, and letting it go.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/holding_process.h"
#include "tests/support/no_further_descriptors.h"
#include "tests/support/pty_pair.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

class Connection : public WindowTest {};

// Connect must be enabled exactly when disconnected, and every timer button exactly when
// connected; streaming id names the control that failed.
void ExpectConnectedButtons(const HeadlessDialog& window, bool connected) {
    EXPECT_EQ(window.Enabled(IDC_CONNECT), !connected);
    for (int id : kTimerButtons) EXPECT_EQ(window.Enabled(id), connected) << id;
}

// The window shows lanes in array order, so true, false, true, false, false, true reads as
// lanes=101001. finishMode false gives the pin-low finish text.
TEST_F(Connection, TimerThatAnswersIsConnectedStoredAndRead) {
    sim::Options options;
    options.initial.timeout = 42;
    options.initial.finishMode = false;
    options.initial.lanes = {true, false, true, false, false, true};
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        // gtest builds the streamed message only when the check fails, which is when a box exists,
        // so BoxTexts()[0] is there to read.
        EXPECT_TRUE(Boxes().empty()) << BoxTexts()[0];
        EXPECT_EQ(window.Text(IDC_VERSION),
                  std::string(sim::kVersionLine1) + "\r\n" + sim::kVersionLine2);
        EXPECT_EQ(Shown(window),
                  "T=42 F=Detect finish on pin low (GND).  Normal state is pin high (+5v) when "
                  "finish line is illuminated G=Starting gate switch is ON when gate is closed. "
                  "S=Segment is on when pin is high (+5v).  Pin low (GND) turns segment off "
                  "D=Digit is on when pin is low (GND).  Pin high (+5v) turns digit off "
                  "lanes=101001");
        EXPECT_TRUE(dlg.IsConnected());
        ExpectConnectedButtons(window, true);
        // Connect was disabled under the focus, which moved on to the next control.
        EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);
        // Connecting sends exactly kConnectBytes and leaves the timer in setup mode. The port is
        // remembered both in StoredPort and as ComPort=COM9 in the store file.
        EXPECT_EQ(Timer().ReceivedBytes(), kConnectBytes);
        EXPECT_TRUE(Timer().State().setupMode);
        EXPECT_EQ(StoredPort(), kTimerPort);
        EXPECT_NE(StoreText().find("ComPort=COM9"), std::string::npos) << StorePath();
        window.PressEscape();
    });
}

TEST_F(Connection, RefreshReadsEverySettingAgainInOrder) {
    StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        // The timer's state is changed behind the window's back, so only a real re-read can show 7
        // and the digit-high text.
        sim::TimerState changed = Timer().State();
        changed.timeout = 7;
        changed.digitMode = true;
        Timer().SetState(changed);
        window.Click(IDC_REFRESH);
        // Refresh adds exactly kRefreshBytes after the connect bytes and sends nothing else.
        EXPECT_EQ(Timer().ReceivedBytes(), std::string(kConnectBytes) + kRefreshBytes);
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "7");
        EXPECT_EQ(window.Text(IDC_DIGIT_TEXT),
                  "Digit is on when pin is high (+5v).  Pin low (GND) turns digit off");
        window.PressEscape();
    });
}

TEST_F(Connection, DisconnectLeavesSetupModeAndKeepsTheLastValuesShown) {
    StartTimer();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        const std::string shown = Shown(window);
        window.Click(IDC_DISCONNECT);
        // This waits for one byte beyond the connect bytes: the X that leaves setup mode.
        EXPECT_TRUE(Timer().WaitForReceived(strlen(kConnectBytes) + 1, 2000));
        EXPECT_EQ(Timer().ReceivedBytes(), std::string(kConnectBytes) + "X");
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);
        // The fields keep what was read while connected.
        EXPECT_EQ(Shown(window), shown);
        // The port is free again.
        HANDLE again = CreateFileA("\\\\.\\COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        // Share mode 0 asks for the port alone, so this open succeeds only if the window let it
        // go.
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
        window.PressEscape();
    });
    // Closing a disconnected window sends nothing more.
    EXPECT_EQ(Timer().ReceivedBytes(), std::string(kConnectBytes) + "X");
}

// Closing the window itself sends X, which the checks after RunApp wait for, and the timer ends up
// out of setup mode.
TEST_F(Connection, ClosingWhileConnectedReleasesTheTimer) {
    StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        // Nothing was edited: nothing is asked and nothing more is sent.
        ASSERT_TRUE(window.Click(IDC_CLOSE));
        EXPECT_TRUE(window.Ended());
        EXPECT_TRUE(Boxes().empty());
    });
    EXPECT_TRUE(Timer().WaitForReceived(strlen(kConnectBytes) + 1, 2000));
    EXPECT_EQ(Timer().ReceivedBytes(), std::string(kConnectBytes) + "X");
    EXPECT_FALSE(Timer().State().setupMode);
}

// One session holds the port from Connect to Disconnect: refreshing and every setter talk
// through it, and the port is never closed and opened again in between.
TEST_F(Connection, OneSessionHoldsThePortFromConnectToDisconnect) {
    StartTimer();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        // The session pointer and its port handle are taken now and compared after a refresh and
        // three setters, so any reconnect in between would show.
        const timerlink::TimerSession* session = dlg.m_pSession.get();
        ASSERT_NE(session, nullptr);
        const HANDLE port = session->Port();
        window.Click(IDC_REFRESH);
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, "12"));
        window.Click(IDC_SET_TIMEOUT);
        // Queues a Yes for the question that the next click raises.
        Backend().AnswerNext(IDYES);
        window.Click(IDC_CHANGE_DIGIT_MODE);
        // IDC_LANE1 + 1 is the second lane box, which matches lanes[1] below.
        window.Tick(IDC_LANE1 + 1, false);
        Backend().AnswerNext(IDYES);
        window.Click(IDC_SET_ACTIVE_LANES);
        EXPECT_EQ(dlg.m_pSession.get(), session);
        EXPECT_EQ(dlg.m_pSession->Port(), port);
        EXPECT_EQ(Timer().State().timeout, 12);
        EXPECT_FALSE(Timer().State().lanes[1]);
        // Had the port been closed meanwhile, the timer would have seen its host go.
        EXPECT_FALSE(Timer().WaitForSessionsEnded(1, 300));
        window.Click(IDC_DISCONNECT);
        EXPECT_EQ(dlg.m_pSession, nullptr);
        // Disconnect drops the session, and the timer then sees its session end.
        EXPECT_TRUE(Timer().WaitForSessionsEnded(1, 2000));
        window.PressEscape();
    });
    // After the whole run, the last command the timer got is X.
    EXPECT_EQ(Timer().Commands().back(), "X");
}

TEST_F(Connection, TimerSilentToVersionIsReachedByLeavingSetupMode) {
    sim::Options options;
    options.quirks.silentToVersion = true;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(dlg.IsConnected());
        // kConnectBytes + 1 is that text without its first character. So the timer got V, then X,
        // then the rest of the usual connect bytes.
        EXPECT_EQ(Timer().ReceivedBytes(), std::string("VX") + (kConnectBytes + 1));
        // The answer to "X" became the version's first line.
        const std::string version = window.Text(IDC_VERSION);
        EXPECT_FALSE(version.empty());
        // The first line break must be a \r\n: for "A\r\nB" both sides are 2. With no line break
        // at all, npos is compared with npos + 1, which is 0, so the check fails.
        EXPECT_EQ(version.find('\n'), version.find("\r\n") + 1);
        window.PressEscape();
    });
}

// name labels the case, and PrintTo makes gtest print that name instead of the struct's raw bytes.
struct SetupCase {
    const char* name;
    bool lowercase;
    int linesBefore;
    friend void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }
};

class SetupHandshake : public WindowTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(SetupHandshake, IsAcceptedWithoutWarning) {
    sim::Options options;
    options.quirks.lowercaseSetup = GetParam().lowercase;
    options.quirks.linesBeforeSetup = GetParam().linesBefore;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        EXPECT_TRUE(Boxes().empty());
        // Lower case, or up to three lines before the confirmation, change nothing that is sent.
        EXPECT_EQ(Timer().ReceivedBytes(), kConnectBytes);
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "30");
        window.PressEscape();
    });
}

// The generator turns each name into the test's suffix, as in
// Variants/SetupHandshake.IsAcceptedWithoutWarning/LowerCase.
INSTANTIATE_TEST_SUITE_P(Variants, SetupHandshake,
                         testing::Values(SetupCase{"LowerCase", true, 0},
                                         SetupCase{"TwoLinesFirst", false, 2},
                                         SetupCase{"ThreeLinesFirst", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three further lines are compared; a fourth is read but not compared, so "SETUP" there
// comes too late, and the settings read after it get their own replies.
TEST_F(Connection, SetupConfirmedOnlyInTheFourthFurtherLineIsNotAccepted) {
    sim::Options options;
    options.quirks.linesBeforeSetup = 4;
    options.initial.timeout = 99;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        // Exactly one box appears, the setup warning, yet the window stays connected, and the 99
        // shows the settings were still read.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSetupWarning});
        EXPECT_TRUE(dlg.IsConnected());
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "99");
        window.PressEscape();
    });
}

TEST_F(Connection, TimerThatNeverConfirmsSetupIsStillConnectedAndRead) {
    sim::Options options;
    options.quirks.neverSetup = true;
    options.initial.timeout = 99;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        // Unlike the failures below, a missing confirmation only warns. The icon is checked
        // through MB_ICONMASK, the port is stored and the buttons are enabled.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSetupWarning});
        EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_TRUE(dlg.IsConnected());
        EXPECT_EQ(StoredPort(), kTimerPort);
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "99");
        ExpectConnectedButtons(window, true);
        window.PressEscape();
    });
}

TEST_F(Connection, BusyPortWarnsAndChangesNothing) {
    StartTimer();
    // The test holds COM9 alone for the whole run and lets it go only after RunApp.
    HANDLE held = CreateFileA("\\\\.\\COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        window.Type(IDC_RACE_TIMEOUT, "17");
        Connect(window);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kBusyWarning});
        EXPECT_EQ(window.Text(IDC_VERSION), "");
        // The connect began by putting the held fields back into the controls.
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "0");
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    CloseHandle(held);
    // Nothing reached the timer, and no port was stored.
    EXPECT_EQ(Timer().ReceivedBytes(), "");
    EXPECT_EQ(StoredPort(), "");
}

TEST_F(Connection, BusyWarningNamesTheProgramHoldingThePort) {
    test_support::PtyPair line;
    home_.MapPort("COM12", line.SlavePath());
    // The holder is named line-logger and keeps the pty's slave open; the warning must carry that
    // name and its process id.
    test_support::HoldingProcess logger(line.SlavePath(), "line-logger");
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window, "COM12");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kBusyWarning) +
                                                       "\r\nHeld by line-logger (process " +
                                                       std::to_string(logger.Pid()) + ")."});
        EXPECT_FALSE(dlg.IsConnected());
        window.PressEscape();
    });
    // The refused connect wrote nothing to the line.
    EXPECT_EQ(line.Receive(1, std::chrono::milliseconds(200)), "");
}

using test_support::NoFurtherDescriptors;

TEST_F(Connection, AnOpenFailureNoCauseExplainsIsToldInTheSystemsWords) {
    StartTimer();
    const std::string device = Timer().DevicePath();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        // The device path is typed in directly rather than a COM name.
        ASSERT_TRUE(window.Type(IDC_PORT, device));
        {
            // The limit lives only around the click, so only the connect's own open fails with
            // EMFILE. The box text, the kernel's words for that error, is checked after the limit
            // is lifted.
            const NoFurtherDescriptors limit;
            ASSERT_TRUE(window.Click(IDC_CONNECT));
        }
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{"Could not open " + device + ": Too many open files"});
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    EXPECT_EQ(Timer().ReceivedBytes(), "");
}

TEST_F(Connection, AbsentPortIsReportedAsATimerNotResponding) {
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window, "COM42");
        // COM42 is /dev/ttyUSB9, which no test machine has.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  "Timer not responding on COM42\r\nNo device is behind COM42 "
                                  "(/dev/ttyUSB9). Is the adapter plugged in?"});
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    EXPECT_EQ(StoredPort(), "");
}

TEST_F(Connection, SomethingOtherThanASerialPortIsRefusedBeforeAnyByteIsWritten) {
    const std::string file = home_.Path().string() + "/not-a-port";
    { std::ofstream(file) << ""; }
    // COM5 is a regular file and COM6 is a character device that is not a terminal; the file's own
    // path is the third case.
    home_.MapPort("COM5", file);
    // A character device that is not a terminal.
    home_.MapPort("COM6", "/dev/null");
    // Only a path outside /dev gets a cause: the others lead to something that is not a port.
    const std::pair<std::string, std::string> cases[] = {
        {"COM5", ""},
        {file, "\r\nCOM names and /dev paths are accepted; '" + file + "' is neither."},
        {"COM6", ""}};
    for (const auto& [name, cause] : cases) {
        // Each pass starts with no boxes, so BoxTexts holds only that pass's message.
        Backend().ClearBoxes();
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            Connect(window, name);
            EXPECT_EQ(BoxTexts(),
                      std::vector<std::string>{"Timer not responding on " + name + cause});
            EXPECT_FALSE(dlg.IsConnected());
            window.PressEscape();
        });
    }
    // The file is opened at its end, so a position of 0 shows nothing was ever written into it.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    EXPECT_EQ(in.tellg(), 0);
}

// A silent timer fails the connect, and the message names both the COM name and the device behind
// it.
TEST_F(Connection, SilentTimerIsReportedAndReleased) {
    sim::Options options;
    options.quirks.silent = true;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  "Timer not responding on COM9\r\nCOM9 (" + Timer().DevicePath() +
                                  ") opened, but nothing answered. Check the cable and "
                                  "that the timer is powered."});
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    // Only V and X were sent before giving up, and nothing was stored.
    EXPECT_EQ(Timer().ReceivedBytes(), "VX");
    EXPECT_EQ(StoredPort(), "");
}

// This is the message for a line where bytes arrive but none of them is a timer's reply; the
// trickling and the noisy cases share it.
std::string NoisyLine(const std::string& device) {
    return "Timer not responding on COM9\r\nCOM9 (" + device +
           ") opened and bytes came, but no reply a timer would send. Check that the timer runs "
           "at 9600 baud and that no other device is on the port.";
}

TEST_F(Connection, TricklingTimerIsReportedAsNotRespondingWithinTenSeconds) {
    // Each byte comes inside the 2 s limit per byte, but no line ends in time: bytes came.
    sim::Options options;
    // 1900 stays under the per-byte limit, so only a limit on the whole exchange can keep the
    // connect under the 10 s checked below.
    options.quirks.byteDelayMs = 1900;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        const auto start = std::chrono::steady_clock::now();
        Connect(window);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{NoisyLine(Timer().DevicePath())});
        EXPECT_LT(waited, std::chrono::seconds(10));
        EXPECT_FALSE(dlg.IsConnected());
        window.PressEscape();
    });
    EXPECT_EQ(Timer().ReceivedBytes(), "VX");
}

// A line full of bytes that never end a line: each probe's read gives up at the length cap,
// and the message tells of a noisy line, not a silent one.
TEST_F(Connection, NoisyLineIsToldAsSuchAndReleased) {
    sim::Options options;
    // 2000 bytes of noise arrive with no line end among them.
    options.quirks.noiseBytes = 2000;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{NoisyLine(Timer().DevicePath())});
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    // As with a silent timer, only V and X went out, and no port was stored.
    EXPECT_EQ(Timer().ReceivedBytes(), "VX");
    EXPECT_EQ(StoredPort(), "");
}

}  // namespace
}  // namespace window_test
