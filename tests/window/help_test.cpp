// The window's help: F1 and the Help button show the main window's topic, About tells the
// version and the licence, the port list shows each port's device beside its bare name, and
// every setting's controls name the zelvora-cli setting they change.

#include <algorithm>
#include <cstring>
#include <string>

#include "program_info/program_info.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

// Adds nothing to WindowTest; it only gives the help tests their own fixture name.
class Help : public WindowTest {};

// Connecting first means the "X" sent on close is the only byte after the connect, so any byte
// sent by showing help would break the comparison below.
TEST_F(Help, F1AndTheHelpButtonShowTheWindowsTopicAndSendNothing) {
    sim::PtyTimer& timer = StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        window.PressF1();
        ASSERT_TRUE(window.Click(IDC_SHOW_HELP));
        EXPECT_FALSE(window.Ended());
        // The Alt mnemonic is a third way to the same help, which is why three topics are
        // expected.
        EXPECT_TRUE(window.PressAlt('h'));
    });
    const auto& shown = Backend().HelpShown();
    ASSERT_EQ(shown.size(), 3u);
    for (const afx::HelpTopic* topic : shown) {
        // The context is the base plus the dialog's resource id, so each of the three ways opened
        // the main window's topic.
        EXPECT_EQ(topic->context, afx::kHelpContextBase + IDD_TIMERCONFIG_DIALOG);
        EXPECT_EQ(topic->title, "Zelvora Help");
    }
    // Waits for one byte past the connect bytes, the closing "X", which the timer reads a moment
    // after the window ends.
    EXPECT_TRUE(timer.WaitForReceived(std::strlen(kConnectBytes) + 1, 2000));
    EXPECT_EQ(timer.ReceivedBytes(), std::string(kConnectBytes) + "X");
}

TEST_F(Help, AboutTellsTheVersionAndTheLicence) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        ASSERT_TRUE(window.Click(IDC_ABOUT));
        EXPECT_FALSE(window.Ended());
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    // The version comes from program_info, so the check follows whatever version is built.
    EXPECT_NE(Boxes()[0].text.find(std::string("Zelvora, version ") + program_info::Version()),
              std::string::npos);
    EXPECT_NE(Boxes()[0].text.find("MIT licence"), std::string::npos);
}

TEST_F(Help, TheOpenListShowsEachPortsDeviceAndTheFieldTakesTheBareName) {
    sim::PtyTimer& timer = StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        ASSERT_TRUE(window.OpenDropDown(IDC_PORT));
        const auto items = window.ComboItems(IDC_PORT);
        // The timer's port must be listed before its description can be looked up.
        ASSERT_NE(std::find(items.begin(), items.end(), kTimerPort), items.end());
        EXPECT_EQ(window.ComboItemDescription(IDC_PORT, kTimerPort), timer.DevicePath());
        // The box's tooltip says what it is for, then where the name in it leads.
        const std::string tip = window.Description(IDC_PORT);
        EXPECT_NE(tip.find("serial port"), std::string::npos) << tip;
        EXPECT_NE(tip.find(timer.DevicePath()), std::string::npos) << tip;
    });
}

// Pairs a control with the setting name its tooltip must cite.
struct SettingControl {
    int id;
    const char* setting;
};

TEST_F(Help, EverySettingsControlNamesItsCommandLineSetting) {
    const SettingControl controls[] = {
        {IDC_RACE_TIMEOUT, "timeout"},
        {IDC_SET_TIMEOUT, "timeout"},
        {IDC_RACE_TIMEOUT_SPIN, "timeout"},
        {IDC_CHANGE_GATE_MODE, "gate"},
        {IDC_GATE_TEXT, "gate"},
        {IDC_CHANGE_FINISH_MODE, "finish"},
        {IDC_LANE1, "lanes"},
        {IDC_LANE6, "lanes"},
        {IDC_SET_ACTIVE_LANES, "lanes"},
        {IDC_CHANGE_SEGMENT_MODE, "segment"},
        {IDC_CHANGE_DIGIT_MODE, "digit"},
    };
    // Controls that change no setting: each needs a tooltip, but one that cites no setting.
    const int others[] = {IDC_CONNECT,    IDC_DISCONNECT, IDC_REFRESH,   IDC_CLOSE, IDC_VERSION,
                          IDC_OPEN_SETUP, IDC_SAVE_SETUP, IDC_SHOW_HELP, IDC_ABOUT, IDC_FIND_PORT};
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        for (const SettingControl& control : controls) {
            const std::string tip = window.Description(control.id);
            // The whole bracketed phrase is matched, so a tooltip naming the wrong setting fails.
            EXPECT_NE(tip.find(std::string("(zelvora-cli setting: ") + control.setting + ")"),
                      std::string::npos)
                << control.id << ": " << tip;
        }
        for (int id : others) {
            const std::string tip = window.Description(id);
            // An empty tooltip would pass the find check below, so it is ruled out first.
            EXPECT_FALSE(tip.empty()) << id;
            EXPECT_EQ(tip.find("zelvora-cli setting"), std::string::npos) << id << ": " << tip;
        }
    });
}

}  // namespace
}  // namespace window_test
