// The up-down arrows beside the timeout field, and the arrow keys in the field: both step
// through the field's whole range.

#include <ostream>
#include <string>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

// Each case types a start value into the timeout field, applies the presses in order, and names
// the text the field must then show.
struct ArrowCase {
    const char* name;
    const char* typed;
    const char* presses;  // 'U' up, 'D' down
    // Also parsed with std::stoi after Enter, so it must be a plain decimal number.
    const char* expected;
    friend void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }
};

class TimeoutArrows : public WindowTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(TimeoutArrows, StepTheFieldWithinZeroTo255) {
    const ArrowCase& c = GetParam();
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        // The same case runs twice, by the spin buttons and then by the arrow keys; the field is
        // typed afresh at the top of each pass, so the second pass starts from c.typed and not
        // from the first pass's result.
        for (const bool byKeys : {false, true}) {
            SCOPED_TRACE(byKeys ? "arrow keys" : "arrow buttons");
            ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, c.typed));
            for (const char* press = c.presses; *press != '\0'; ++press) {
                const bool up = *press == 'U';
                EXPECT_TRUE(byKeys ? window.PressArrowKey(up)
                                   : window.ClickArrow(IDC_RACE_TIMEOUT_SPIN, up));
            }
            EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), c.expected);
            EXPECT_EQ(window.Focus(), IDC_RACE_TIMEOUT);  // the arrows never take it
        }
        // What the arrows wrote is what the window reads back.
        window.PressEnter();
        EXPECT_TRUE(window.Ended());
        // The field text and the dialog's member must agree: "007" stepped up shows "8", and stoi
        // gives 8.
        EXPECT_EQ(dlg.m_nRaceTimeout, std::stoi(c.expected));
    });
    // Neither pass nor the Enter may raise a message box, not even for a value typed above the
    // range.
    EXPECT_TRUE(Boxes().empty());
}

// Worked limits: "254" with three ups stops at "255", "1" with three downs stops at "0", and "300"
// with one down gives "254", stepping as if from 255.
INSTANTIATE_TEST_SUITE_P(Steps, TimeoutArrows,
                         testing::Values(ArrowCase{"UpIncreases", "12", "U", "13"},
                                         ArrowCase{"DownDecreases", "12", "D", "11"},
                                         ArrowCase{"PastOneHundred", "100", "UU", "102"},
                                         ArrowCase{"HeldAtTheTop", "254", "UUU", "255"},
                                         ArrowCase{"HeldAtTheBottom", "1", "DDD", "0"},
                                         ArrowCase{"DownFromTheTop", "255", "D", "254"},
                                         ArrowCase{"TypedAboveTheRangeStartsAtTheTop", "300", "D",
                                                   "254"},
                                         ArrowCase{"LeadingZeros", "007", "U", "8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Trace: "40" up gives "41"; emptying the field and pressing up gives "42", stepping from the 41
// last written.
TEST_F(WindowTest, ArrowsOnAFieldWithNoNumberStartFromTheLastPositionWritten) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, "40"));
        ASSERT_TRUE(window.ClickArrow(IDC_RACE_TIMEOUT_SPIN, true));
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, ""));
        ASSERT_TRUE(window.PressArrowKey(true));
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "42");
        window.PressEscape();
    });
}

// The arrow key goes to the port field, which was typed into last, so the press reports false and
// the timeout keeps "12".
TEST_F(WindowTest, ArrowKeysInAnotherControlLeaveTheTimeoutAlone) {
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, "12"));
        ASSERT_TRUE(window.Type(IDC_PORT, "COM9"));
        EXPECT_FALSE(window.PressArrowKey(true));
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), "12");
        window.PressEscape();
    });
}

}  // namespace
}  // namespace window_test
