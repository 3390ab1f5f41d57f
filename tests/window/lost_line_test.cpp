// A line the kernel reports gone ends the exchange at once and is reported; a timer that is
// merely silent is not a lost line.

#include <fstream>

#include "link/line_trace.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

// What the program sent through the link, as its line trace recorded it: each command, with
// the reason when the write failed.
std::vector<std::string> SentInTrace(const std::string& path) {
    std::vector<std::string> sent;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" sent  ");
        if (at != std::string::npos) sent.push_back(line.substr(at + 7));
    }
    return sent;
}

void ExpectConnectedButtons(const HeadlessDialog& window, bool connected) {
    EXPECT_EQ(window.Enabled(IDC_CONNECT), !connected);
    for (int id : kTimerButtons) EXPECT_EQ(window.Enabled(id), connected) << id;
}

class LostLine : public WindowTest {};

TEST_F(LostLine, FarEndClosedMidRefreshEndsTheExchangeWithOneWarning) {
    // V, yub and the six queries of the connect, then T? and F? of the refresh are answered;
    // the G of G? closes the line.
    sim::Options options;
    options.quirks.closeAfter = 10;
    options.initial.timeout = 42;
    StartTimer(options);
    const std::string device = Timer().DevicePath();
    const std::string trace = (home_.Path() / "line.trace").string();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        ASSERT_TRUE(dlg.IsConnected());
        const std::string before = Shown(window);
        Backend().ClearBoxes();

        ASSERT_TRUE(timerlink::StartLineTrace(trace, "window_tests"));
        window.Click(IDC_REFRESH);

        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{"The connection to COM9 (" + device + ") was lost."});
        EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        // The answers that came before the loss are not shown either: the settings stay.
        EXPECT_EQ(Shown(window), before);
        window.PressEscape();
    });
    timerlink::StopLineTrace();
    // Every command up to the loss, and none after it: no "X" when the window closed either.
    EXPECT_EQ(SentInTrace(trace), (std::vector<std::string>{"\"T?\"", "\"F?\"", "\"G?\""}));
    EXPECT_TRUE(Timer().LineClosed());
    EXPECT_EQ(Timer().ReceivedBytes().substr(strlen(kConnectBytes)), "T?F?G");
}

struct HandlerCase {
    const char* name;
    int button;
    bool asksFirst;  // a question comes before the command, answered Yes
    friend void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }
};

class LostInAHandler : public LostLine, public testing::WithParamInterface<HandlerCase> {};

TEST_P(LostInAHandler, TheLossIsTheOnlyWarningAndTheSettingsStay) {
    // The line closes at the first byte after the connect.
    sim::Options options;
    options.quirks.closeAfter = 8;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        const std::string before = Shown(window);
        Backend().ClearBoxes();
        if (GetParam().asksFirst) Backend().AnswerNext(IDYES);
        window.Click(GetParam().button);

        std::vector<std::string> warnings;
        for (const auto& box : Boxes())
            if ((box.type & MB_ICONMASK) == MB_ICONWARNING) warnings.push_back(box.text);
        EXPECT_EQ(warnings, std::vector<std::string>{"The connection to COM9 (" +
                                                     Timer().DevicePath() + ") was lost."});
        EXPECT_EQ(Boxes().size(), GetParam().asksFirst ? 2u : 1u);
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        EXPECT_EQ(Shown(window), before);
        window.PressEscape();
    });
}

INSTANTIATE_TEST_SUITE_P(Handlers, LostInAHandler,
                         testing::Values(HandlerCase{"Refresh", IDC_REFRESH, false},
                                         HandlerCase{"SetTimeout", IDC_SET_TIMEOUT, false},
                                         HandlerCase{"ChangeFinishMode", IDC_CHANGE_FINISH_MODE,
                                                     true},
                                         HandlerCase{"SetActiveLanes", IDC_SET_ACTIVE_LANES, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LostLine, LostDuringTheHandshakeGivesOnlyTheLossWarning) {
    // The version is answered; the "y" of "yub" closes the line.
    sim::Options options;
    options.quirks.closeAfter = 1;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The connection to COM9 (" +
                                                       Timer().DevicePath() + ") was lost."});
        EXPECT_FALSE(dlg.IsConnected());
        ExpectConnectedButtons(window, false);
        window.PressEscape();
    });
    EXPECT_EQ(Timer().ReceivedBytes(), "Vy");
}

TEST_F(LostLine, ASilentTimerIsNoLostLine) {
    // The timer answers the connect, then falls silent: each query waits out the read limit.
    sim::Options options;
    options.quirks.stopAfter = 8;
    StartTimer(options);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        const BOOL finish = dlg.m_bFinishMode;
        Backend().ClearBoxes();
        window.Click(IDC_REFRESH);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        EXPECT_EQ(Shown(window),
                  "T=0 F=Error reading finish line setting G=Error reading starting gate "
                  "setting S=Error reading segment setting D=Error reading digit setting "
                  "lanes=111111");
        EXPECT_EQ(dlg.m_bFinishMode, finish);
        EXPECT_TRUE(dlg.IsConnected());
        ExpectConnectedButtons(window, true);
        window.PressEscape();
    });
    // Still connected when the window closed: the release said "X".
    const std::string expected = std::string(kConnectBytes) + kRefreshBytes + "X";
    EXPECT_TRUE(Timer().WaitForReceived(expected.size(), 2000));
    EXPECT_EQ(Timer().ReceivedBytes(), expected);
}

// While the window waits for the user, the line is watched: the far end going away is told
// at once, with the same warning, and nothing more goes into the dead line.
TEST_F(LostLine, FarEndClosedWhileIdleIsToldAtOnceAndNothingIsWritten) {
    StartTimer();
    const std::string device = Timer().DevicePath();
    const std::string trace = (home_.Path() / "line.trace").string();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        ASSERT_TRUE(dlg.IsConnected());
        EXPECT_GE(window.WatchedDescriptor(), 0);
        const std::string before = Shown(window);
        Backend().ClearBoxes();
        ASSERT_TRUE(timerlink::StartLineTrace(trace, "window_tests"));

        StopTimer();  // the adapter is pulled: the far end closes
        // Bounded generously for a loaded machine; the watch itself wakes at once.
        EXPECT_TRUE(window.WaitIdle(10000));
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{"The connection to COM9 (" + device + ") was lost."});
        EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_FALSE(dlg.IsConnected());
        EXPECT_EQ(window.WatchedDescriptor(), -1);
        ExpectConnectedButtons(window, false);
        EXPECT_EQ(Shown(window), before);
        window.PressEscape();
    });
    timerlink::StopLineTrace();
    // Not even the release's "X" as the window closed.
    EXPECT_EQ(SentInTrace(trace), std::vector<std::string>{});
}

// Only a connected window watches, and the watch ends with the connection.
TEST_F(LostLine, TheWatchFollowsTheConnection) {
    StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        EXPECT_EQ(window.WatchedDescriptor(), -1);
        Connect(window);
        EXPECT_GE(window.WatchedDescriptor(), 0);
        ASSERT_TRUE(window.Click(IDC_DISCONNECT));
        EXPECT_EQ(window.WatchedDescriptor(), -1);
        window.PressEscape();
    });
}

}  // namespace
}  // namespace window_test
