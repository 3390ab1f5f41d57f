// The window's opening steps, its data exchange, and how it closes.

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

// Carries no members of its own, so the tests below reach RunApp, home_, StartTimer, Backend and
// the recorded boxes through WindowTest.
class Opening : public WindowTest {};

// Nothing is stored and no timer is started, so this is the window as a first start shows it: an
// empty port box, Connect usable and every timer button greyed out until a connect succeeds.
TEST_F(Opening, FirstStartShowsEmptyFieldsAndOnlyConnectEnabled) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        EXPECT_EQ(window.Caption(), "Zelvora");
        EXPECT_EQ(window.Text(IDC_PORT), "");
        EXPECT_TRUE(window.Enabled(IDC_CONNECT));
        // Streaming the id means a failure names the control that was wrongly enabled.
        for (int id : kTimerButtons) EXPECT_FALSE(window.Enabled(id)) << id;
        // The bound texts lose their template text; the timeout field shows 0.
        for (int id :
             {IDC_VERSION, IDC_FINISH_TEXT, IDC_SEGMENT_TEXT, IDC_DIGIT_TEXT, IDC_GATE_TEXT})
            EXPECT_EQ(window.Text(id), "") << id;
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "0");
        // The lane ids are taken as consecutive from IDC_LANE1, so i running from 0 to 5 covers
        // the six lane boxes; all start unticked.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(window.Check(IDC_LANE1 + i), 0);
        // Controls that never depend on the connection.
        for (int id : {IDC_PORT, IDC_RACE_TIMEOUT, IDC_RACE_TIMEOUT_SPIN, IDC_LANE1, IDC_CLOSE})
            EXPECT_TRUE(window.Enabled(id)) << id;
        EXPECT_EQ(window.Focus(), IDC_PORT);
        EXPECT_NE(window.Icon(true), nullptr);
        // The large and small icons are asked for separately; equal handles mean one icon was set
        // for both sizes.
        EXPECT_EQ(window.Icon(true), window.Icon(false));
    });
}

// COM7 is stored but never mapped to a device, while COM12 is mapped to a running timer; the
// stored name must reach both the edit text and m_strPortName at opening, yet it must not be added
// to the list of ports found.
TEST_F(Opening, StoredPortIsTypedInButNotListed) {
    StorePort("COM7");
    sim::PtyTimer& timer = StartTimer();
    home_.MapPort("COM12", timer.DevicePath());
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        EXPECT_EQ(window.Text(IDC_PORT), "COM7");
        EXPECT_EQ(std::string(dlg.m_strPortName.Text()), "COM7");
        const auto items = window.ComboItems(IDC_PORT);
        EXPECT_EQ(std::count(items.begin(), items.end(), "COM7"), 0);
    });
}

struct FirstPortCase {
    const char* name;
    const char* stored;  // nullptr: none
    // Timer i is mapped as COM(9 + i), so present 2 gives COM9 and COM10.
    int present;         // simulated timers, as COM9, COM10, ...
    const char* shown;
    friend void PrintTo(const FirstPortCase& c, std::ostream* os) { *os << c.name; }
};

class FirstPort : public WindowTest, public testing::WithParamInterface<FirstPortCase> {};

// MaskEveryComPort runs first so only the ports mapped here can be found. The rule checked is that
// a stored name is shown; otherwise a port is filled in only when exactly one is present, and with
// none or two the box stays empty.
TEST_P(FirstPort, IsTheStoredOneOrElseTheOnlyOnePresent) {
    const FirstPortCase& c = GetParam();
    home_.MaskEveryComPort();
    if (c.stored != nullptr) StorePort(c.stored);
    std::vector<std::unique_ptr<sim::PtyTimer>> timers;
    for (int i = 0; i < c.present; ++i) {
        timers.push_back(std::make_unique<sim::PtyTimer>());
        home_.MapPort("COM" + std::to_string(9 + i), timers.back()->DevicePath());
    }
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        EXPECT_EQ(window.Text(IDC_PORT), c.shown);
    });
    // Every timer heard nothing, so picking the first port only looks for it and sends no bytes.
    for (const auto& timer : timers) EXPECT_EQ(timer->ReceivedBytes(), "");
}

// The fourth row shows a stored name beating the single port present; the lambda turns each row's
// name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Ports, FirstPort,
                         testing::Values(FirstPortCase{"OnlyOnePresent", nullptr, 1, "COM9"},
                                         FirstPortCase{"TwoPresent", nullptr, 2, ""},
                                         FirstPortCase{"NonePresent", nullptr, 0, ""},
                                         FirstPortCase{"StoredWinsOverTheOnlyOne", "COM7", 1,
                                                       "COM7"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both an empty box and a box holding only spaces count as no port named; ClearBoxes runs on each
// pass so BoxTexts holds just that run's box.
TEST_F(Opening, ConnectWithNoPortNamedSaysWhatToDoAndOpensNothing) {
    StartTimer();
    for (const char* typed : {"", "  "}) {
        Backend().ClearBoxes();
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            ASSERT_TRUE(window.Type(IDC_PORT, typed));
            ASSERT_TRUE(window.Click(IDC_CONNECT));
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Type the name of the timer's port, or "
                                                           "choose it from the list, then press "
                                                           "Connect."});
            EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
            EXPECT_FALSE(dlg.IsConnected());
            EXPECT_TRUE(window.Enabled(IDC_CONNECT));
            EXPECT_EQ(window.Focus(), IDC_PORT);
        });
    }
    // After both runs the timer has still heard nothing and StoredPort stays empty, so a refused
    // connect neither opens the line nor writes to the store.
    EXPECT_EQ(Timer().ReceivedBytes(), "");
    EXPECT_EQ(StoredPort(), "");
}

TEST_F(Opening, PortsAreListedInTextOrderWithBusyOnesIncluded) {
    sim::PtyTimer one;
    sim::PtyTimer two;
    sim::PtyTimer ten;
    home_.MapPort("COM1", one.DevicePath());
    home_.MapPort("COM2", two.DevicePath());
    home_.MapPort("COM10", ten.DevicePath());
    // Another program holds COM2: it is still there, so it is listed.
    HANDLE held = CreateFileA("\\\\.\\COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        std::vector<std::string> ours;
        for (const auto& item : window.ComboItems(IDC_PORT))
            if (item == "COM1" || item == "COM2" || item == "COM10") ours.push_back(item);
        // The order is text order, not numeric: "COM10" sorts before "COM2" because '1' comes
        // before '2'. Names of other ports on the machine are filtered out first.
        EXPECT_EQ(ours, (std::vector<std::string>{"COM1", "COM10", "COM2"}));
    });
    CloseHandle(held);
    // Probing wrote nothing to any port.
    EXPECT_EQ(one.ReceivedBytes(), "");
    EXPECT_EQ(ten.ReceivedBytes(), "");
}

// The list is built again only when the drop-down opens: a timer started after opening is missing
// until then, and a timer stopped is still listed until the next opening.
TEST_F(Opening, OpeningTheListMakesItAnewAndLeavesTheTypedTextAlone) {
    auto listed = [](HeadlessDialog& window, const std::string& port) {
        const auto items = window.ComboItems(IDC_PORT);
        return std::count(items.begin(), items.end(), port);
    };
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        // Lowercase "com4" is typed first and checked at the end, showing that three rebuilds of
        // the list leave the typed text and the focus where they were.
        ASSERT_TRUE(window.Type(IDC_PORT, "com4"));
        EXPECT_EQ(listed(window, kTimerPort), 0);
        // Plugged in after the window opened.
        StartTimer();
        EXPECT_EQ(listed(window, kTimerPort), 0);
        ASSERT_TRUE(window.OpenDropDown(IDC_PORT));
        EXPECT_EQ(listed(window, kTimerPort), 1);
        // A second opening still counts the port once, so the list is replaced rather than
        // appended to.
        ASSERT_TRUE(window.OpenDropDown(IDC_PORT));
        EXPECT_EQ(listed(window, kTimerPort), 1);
        // Pulled out (and the name masked again, so that it cannot reach the machine's port).
        StopTimer();
        home_.MaskPort(kTimerPort);
        ASSERT_TRUE(window.OpenDropDown(IDC_PORT));
        EXPECT_EQ(listed(window, kTimerPort), 0);
        EXPECT_EQ(window.Text(IDC_PORT), "com4");
        EXPECT_EQ(window.Focus(), IDC_PORT);
    });
}

// The port box's tooltip under the line that says what the box is for.
std::string WhereItLeads(const HeadlessDialog& window) {
    // The tooltip's first line must mention "serial port"; everything after the first '\n' is
    // returned, and a one-line tooltip yields an empty string.
    const std::string tip = window.Description(IDC_PORT);
    const auto lineEnd = tip.find('\n');
    EXPECT_NE(tip.find("serial port"), std::string::npos) << tip;
    return lineEnd == std::string::npos ? std::string() : tip.substr(lineEnd + 1);
}

// The tooltip's second line follows the text as it is typed: a mapped name gives the resolved
// device path, the masked COM3 gives "no device", an empty box gives no second line, and the
// device path typed directly gives that same path.
TEST_F(Opening, PortBoxDescribesWhereTheNameInItLeadsAsItChanges) {
    StorePort(kTimerPort);
    // canonical resolves links, so the comparison is made against the real device path.
    const std::string device = std::filesystem::canonical(StartTimer().DevicePath()).string();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        EXPECT_EQ(WhereItLeads(window), device);
        ASSERT_TRUE(window.Type(IDC_PORT, "COM3"));  // masked: leads nowhere
        EXPECT_EQ(WhereItLeads(window), "no device");
        ASSERT_TRUE(window.Type(IDC_PORT, ""));
        EXPECT_EQ(WhereItLeads(window), "");
        ASSERT_TRUE(window.Type(IDC_PORT, device));
        EXPECT_EQ(WhereItLeads(window), device);
        // Unplugged while its name is in the box: opening the list tells it, as it tells the
        // list.
        ASSERT_TRUE(window.Type(IDC_PORT, kTimerPort));
        StopTimer();
        home_.MaskPort(kTimerPort);
        // Right after the unplug the tooltip still names the old device; it changes only once the
        // drop-down is opened, together with the list.
        EXPECT_EQ(WhereItLeads(window), device);
        ASSERT_TRUE(window.OpenDropDown(IDC_PORT));
        EXPECT_EQ(WhereItLeads(window), "no device");
        // No item holds a '/', so the device path typed earlier never became a list entry.
        for (const auto& item : window.ComboItems(IDC_PORT))
            EXPECT_EQ(item.find('/'), std::string::npos) << item;
    });
}

// Data exchange when the window closes with OK.

TEST_F(Opening, EnterWithAnOutOfRangeTimeoutWarnsAndKeepsTheWindowOpen) {
    // "300" parses as a number but lies outside 0 to 255, so Enter raises a warning and the window
    // stays open with the timeout field focused and fully selected.
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        window.Type(IDC_RACE_TIMEOUT, "300");
        window.Tick(IDC_LANE1 + 2, true);
        window.PressEnter();
        EXPECT_FALSE(window.Ended());
        ASSERT_EQ(BoxTexts(),
                  std::vector<std::string>{"Please enter an integer between 0 and 255."});
        EXPECT_EQ(Boxes()[0].caption, "zelvora");
        EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);
        EXPECT_TRUE(window.AllTextSelected(IDC_RACE_TIMEOUT));
        // The number parsed before the range check failed; the fields after it were not read.
        EXPECT_EQ(dlg.m_nRaceTimeout, 300);
        // Box IDC_LANE1 + 2 is lane 3; m_bLane3 still being 0 although it was ticked shows that
        // the exchange stopped at the timeout.
        EXPECT_EQ(dlg.m_bLane3, 0);
        // The failed Enter left the window open, so Escape is needed to end the run.
        window.PressEscape();
    });
}

// A sign, a space or a letter makes Type report failure, and the earlier "12" remains.
TEST_F(Opening, TimeoutFieldTakesDigitsOnly) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, "12"));
        for (const char* typed : {"abc", "12x", "-1", " 5"})
            EXPECT_FALSE(window.Type(IDC_RACE_TIMEOUT, typed)) << typed;
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "12");
        window.PressEscape();
    });
}

TEST_F(Opening, EnterWithNoNumberInTheTimeoutAsksForAnInteger) {
    // An empty field and a fourteen-digit value too large for a 32-bit int both get the shorter
    // message instead of the range message, and m_nRaceTimeout keeps 0.
    for (const char* typed : {"", "99999999999999"}) {
        Backend().ClearBoxes();
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            window.Type(IDC_RACE_TIMEOUT, typed);
            window.PressEnter();
            EXPECT_FALSE(window.Ended()) << typed;
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter an integer."}) << typed;
            EXPECT_EQ(dlg.m_nRaceTimeout, 0) << typed;
            EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);
            EXPECT_TRUE(window.AllTextSelected(IDC_RACE_TIMEOUT));
            window.PressEscape();
        });
    }
}

// With valid fields, Enter ends the window with IDOK after copying the timeout and the ticked lane
// 6 into the members, and no box is raised.
TEST_F(Opening, EnterWithValidFieldsReadsThemAndCloses) {
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        window.Type(IDC_RACE_TIMEOUT, "20");
        window.Tick(IDC_LANE1 + 5, true);
        window.PressEnter();
        EXPECT_TRUE(window.Ended());
        EXPECT_EQ(window.Result(), IDOK);
        EXPECT_EQ(dlg.m_nRaceTimeout, 20);
        EXPECT_EQ(dlg.m_bLane6, 1);
    });
    EXPECT_TRUE(Boxes().empty());
}

// Escape, the caption's close box and the Close button each end with IDCANCEL; the non-numeric
// text is never parsed, so no warning appears and m_nRaceTimeout stays 0.
TEST_F(Opening, CancelClosesAtOnceWithoutReadingTheFields) {
    for (int way = 0; way < 3; ++way) {
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            window.Type(IDC_RACE_TIMEOUT, "not a number");
            if (way == 0) window.PressEscape();
            if (way == 1) window.CloseBox();
            if (way == 2) window.Click(IDC_CLOSE);
            EXPECT_TRUE(window.Ended());
            EXPECT_EQ(window.Result(), IDCANCEL);
            EXPECT_EQ(dlg.m_nRaceTimeout, 0);
        });
        EXPECT_TRUE(Boxes().empty());
    }
}

// F1 neither closes the window nor raises a box.
TEST_F(Opening, F1DoesNothingHarmful) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        window.PressF1();
        EXPECT_FALSE(window.Ended());
        EXPECT_TRUE(Boxes().empty());
        window.PressEscape();
    });
}

TEST_F(Opening, MinimizedWindowPaintsTheIconCentred) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        window.Minimize(true);
        int width = 0, height = 0;
        window.GetClientSize(width, height);
        const int icon = GetSystemMetrics(SM_CXICON);
        ASSERT_EQ(window.DrawnIcons().size(), 1u);
        // The offset rounds half up: a width of 100 and an icon of 32 give (100 - 32 + 1) / 2 = 34
        // in integer division.
        EXPECT_EQ(window.DrawnIcons()[0].x, (width - icon + 1) / 2);
        EXPECT_EQ(window.DrawnIcons()[0].y, (height - GetSystemMetrics(SM_CYICON) + 1) / 2);
        EXPECT_EQ(window.DrawnIcons()[0].icon, window.Icon(true));
        window.PressEscape();
    });
}

}  // namespace
}  // namespace window_test
