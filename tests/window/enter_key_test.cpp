// Enter in the window: in the timeout field it sets the timeout, in a lane box it sets the
// lanes, in the port box it connects, anywhere else it reads the fields and closes the window.

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

constexpr const char* kRangeWarning = "Please enter an integer between 0 and 255.";

struct EnterCase {
    const char* name;
    bool connected;     // Enter is pressed after a connect
    int field;          // where the focus is: typed into, or unticked
    const char* typed;  // into the field; nullptr unticks the lane box instead
    const char* heard;  // what the timer hears after the connect, up to the window's end
    bool ends;          // the window closes
    const char* box;    // the one box shown, answered Yes if it asks
    friend void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }
};

class EnterKey : public WindowTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, DoesWhatTheFocusedFieldStandsFor) {
    const EnterCase& c = GetParam();
    StartTimer();
    const bool refused = c.box == kRangeWarning;
    if (c.box != nullptr && !refused) Backend().AnswerNext(IDYES);
    size_t before = 0;
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        if (c.connected) Connect(window);
        before = Timer().ReceivedBytes().size();
        if (c.typed != nullptr) {
            ASSERT_TRUE(window.Type(c.field, c.typed));
        } else {
            ASSERT_TRUE(window.Tick(c.field, false));
        }
        ASSERT_EQ(window.Focus(), c.field);
        window.PressEnter();
        EXPECT_EQ(window.Ended(), c.ends);
        if (c.ends) {
            EXPECT_EQ(window.Result(), IDOK);
        }
        if (c.box != nullptr) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
            if (refused) {
                EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);
            }
        } else {
            EXPECT_TRUE(Boxes().empty()) << BoxTexts()[0];
        }
        if (!c.ends) {
            // Still open, and connected exactly when it was or the Enter connected it.
            const bool connects = c.field == IDC_PORT && !c.connected;
            EXPECT_EQ(dlg.IsConnected(), c.connected || connects);
            // A refused value is still unsent: leaving, the user drops it.
            if (refused) Backend().AnswerNext(IDNO);
            window.PressEscape();
            EXPECT_TRUE(window.Ended());
        }
    });
    // The closing "X" of a connected window is written as it goes; the timer reads it a moment
    // later.
    EXPECT_TRUE(Timer().WaitForReceived(before + strlen(c.heard), 2000));
    EXPECT_EQ(Timer().ReceivedBytes().substr(before), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EnterKey,
    testing::Values(
        EnterCase{"TimeoutSetsIt", true, IDC_RACE_TIMEOUT, "45", "T045X", false, nullptr},
        EnterCase{"TimeoutOutOfRangeWarnsAndSendsNothing", true, IDC_RACE_TIMEOUT, "300", "X",
                  false, kRangeWarning},
        EnterCase{"PortBoxConnects", false, IDC_PORT, kTimerPort, "VyubT?F?G?S?D?L?X", false,
                  nullptr},
        EnterCase{"PortBoxWhileConnectedDoesNothing", true, IDC_PORT, kTimerPort, "X", false,
                  nullptr},
        EnterCase{"LaneBoxSetsTheLanesAsked", true, IDC_LANE1 + 2, nullptr, "L00111011X", false,
                  "Are you sure you want to change the active lanes?"},
        // Without a timer there is nothing to set: the lane box is read as the window closes.
        EnterCase{"LaneBoxWhileDisconnectedClosesTheWindow", false, IDC_LANE1 + 2, nullptr, "",
                  true, nullptr},
        // Without a timer there is nothing to set: the typed timeout is read as the window
        // closes, as before.
        EnterCase{"TimeoutWhileDisconnectedClosesTheWindow", false, IDC_RACE_TIMEOUT, "20", "",
                  true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_test
