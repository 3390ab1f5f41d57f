// Leaving the window with an edit the timer has not been sent: the user is asked whether to
// send it, drop it or stay, however the window is closed; with nothing unsent, or when the
// program is ended from outside, nothing is asked.

#include <cstring>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

constexpr const char* kLanesUnsent =
    "The active lanes shown have not been sent to the timer.\r\nSend before closing the "
    "window?\r\n\r\nYes: send, then close.  No: close without sending.  Cancel: keep the "
    "window open.";
constexpr const char* kTimeoutUnsent =
    "The race timeout shown has not been sent to the timer.\r\nSend before closing the "
    "window?\r\n\r\nYes: send, then close.  No: close without sending.  Cancel: keep the "
    "window open.";
constexpr const char* kBothUnsent =
    "The race timeout and the active lanes shown have not been sent to the timer.\r\nSend "
    "before closing the window?\r\n\r\nYes: send, then close.  No: close without sending.  "
    "Cancel: keep the window open.";

enum class Way { CloseButton, Escape, CloseBox };

struct UnsentCase {
    const char* name;
    const char* typed;  // into the timeout field, or nullptr
    bool untickLane3;
    Way way;
    int answer;  // to the question, when one is asked
    std::vector<std::string> boxes;
    const char* heard;  // after the connect, up to the window's end
    bool ends;
    friend void PrintTo(const UnsentCase& c, std::ostream* os) { *os << c.name; }
};

void Leave(HeadlessDialog& window, Way way) {
    switch (way) {
        case Way::CloseButton:
            ASSERT_TRUE(window.Click(IDC_CLOSE));
            break;
        case Way::Escape:
            window.PressEscape();
            break;
        case Way::CloseBox:
            window.CloseBox();
            break;
    }
}

class UnsentEdit : public WindowTest, public testing::WithParamInterface<UnsentCase> {};

TEST_P(UnsentEdit, IsOfferedBeforeTheWindowCloses) {
    const UnsentCase& c = GetParam();
    StartTimer();
    size_t before = 0;
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        before = Timer().ReceivedBytes().size();
        if (c.typed != nullptr) {
            ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, c.typed));
        }
        if (c.untickLane3) {
            ASSERT_TRUE(window.Tick(IDC_LANE1 + 2, false));
        }
        if (c.answer != 0) Backend().AnswerNext(c.answer);
        Leave(window, c.way);
        EXPECT_EQ(BoxTexts(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(Boxes()[0].type, MB_ICONQUESTION | MB_YESNOCANCEL);
        }
        EXPECT_EQ(window.Ended(), c.ends);
        if (!c.ends) {
            // Staying keeps the edit as it was, and nothing has been sent.
            if (c.untickLane3) {
                EXPECT_EQ(window.Check(IDC_LANE1 + 2), 0);
            }
            if (c.typed != nullptr) {
                EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), c.typed);
            }
            EXPECT_EQ(Timer().ReceivedBytes().substr(before), "");
            // Then dropped on the way out.
            Backend().AnswerNext(IDNO);
            Leave(window, c.way);
            EXPECT_TRUE(window.Ended());
        }
    });
    EXPECT_TRUE(Timer().WaitForReceived(before + strlen(c.heard), 2000));
    EXPECT_EQ(Timer().ReceivedBytes().substr(before), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnsentEdit,
    testing::Values(
        UnsentCase{"LanesSentByCloseButton",
                   nullptr,
                   true,
                   Way::CloseButton,
                   IDYES,
                   {kLanesUnsent},
                   "L00111011X",
                   true},
        UnsentCase{
            "LanesDroppedByEscape", nullptr, true, Way::Escape, IDNO, {kLanesUnsent}, "X", true},
        UnsentCase{"LanesKeptByCloseBox",
                   nullptr,
                   true,
                   Way::CloseBox,
                   IDCANCEL,
                   {kLanesUnsent},
                   "X",
                   false},
        UnsentCase{"TimeoutSentByEscape",
                   "45",
                   false,
                   Way::Escape,
                   IDYES,
                   {kTimeoutUnsent},
                   "T045X",
                   true},
        UnsentCase{"BothSentByCloseBox",
                   "45",
                   true,
                   Way::CloseBox,
                   IDYES,
                   {kBothUnsent},
                   "T045L00111011X",
                   true},
        // A value the field refuses is told, nothing goes out, and the window stays.
        UnsentCase{"TimeoutOutOfRangeStaysOpen",
                   "300",
                   false,
                   Way::CloseButton,
                   IDYES,
                   {kTimeoutUnsent, "Please enter an integer between 0 and 255."},
                   "X",
                   false},
        // The number the timer holds, written another way, is nothing to send.
        UnsentCase{"TimeoutTypedAsItIsAsksNothing", "030", false, Way::Escape, 0, {}, "X", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnsentEdit, AnEndingProgramClosesWithoutAsking) {
    StartTimer();
    bool stop = false;
    Backend().RequestCloseWhen([&] { return stop; });
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        ASSERT_TRUE(window.Tick(IDC_LANE1 + 2, false));
        stop = true;
        window.PressEscape();
        EXPECT_TRUE(window.Ended());
        EXPECT_TRUE(Boxes().empty());
    });
    EXPECT_TRUE(Timer().WaitForReceived(strlen("VyubT?F?G?S?D?L?X"), 2000));
    EXPECT_EQ(Timer().ReceivedBytes(), "VyubT?F?G?S?D?L?X");
}

TEST_F(UnsentEdit, NothingIsAskedOnceDisconnected) {
    StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        ASSERT_TRUE(window.Click(IDC_DISCONNECT));
        ASSERT_TRUE(window.Tick(IDC_LANE1 + 2, false));
        window.PressEscape();
        EXPECT_TRUE(window.Ended());
        EXPECT_TRUE(Boxes().empty());
    });
}

}  // namespace
}  // namespace window_test

namespace window_test {
namespace {

// A setup saved or opened shows what the timer then holds: a timeout typed and not yet sent is
// settled first, as closing settles it.
struct SetupStepCase {
    const char* name;
    int button;
    const char* question;
    int answer;
    bool fileDialogShown;
    const char* field;  // the timeout field afterwards
    const char* heard;  // after the connect and the typing, until the file dialog's Cancel
    friend void PrintTo(const SetupStepCase& c, std::ostream* os) { *os << c.name; }
};

class UnsentBeforeSetup : public WindowTest, public testing::WithParamInterface<SetupStepCase> {};

TEST_P(UnsentBeforeSetup, IsSettledFirst) {
    const SetupStepCase& c = GetParam();
    StartTimer();
    size_t before = 0;
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        before = Timer().ReceivedBytes().size();
        ASSERT_TRUE(window.Type(IDC_RACE_TIMEOUT, "45"));
        Backend().AnswerNext(c.answer);
        Backend().ChooseFileNext(std::nullopt);
        ASSERT_TRUE(window.Click(c.button));
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes()[0].text, c.question);
        EXPECT_EQ(Boxes()[0].type, MB_ICONQUESTION | MB_YESNOCANCEL);
        EXPECT_EQ(Backend().FileDialogs().size(), c.fileDialogShown ? 1u : 0u);
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), c.field);
        EXPECT_TRUE(Timer().WaitForReceived(before + strlen(c.heard), 2000));
        EXPECT_EQ(Timer().ReceivedBytes().substr(before), c.heard);
        Backend().AnswerNext(IDNO);  // whatever is left is dropped on the way out
    });
}

constexpr const char* kBeforeSaving =
    "The race timeout shown has not been sent to the timer.\r\nSend before saving the "
    "setup?\r\n\r\nYes: send, then save.  No: save without sending.  Cancel: save nothing.";
constexpr const char* kBeforeOpening =
    "The race timeout shown has not been sent to the timer.\r\nSend before opening a "
    "setup?\r\n\r\nYes: send, then open.  No: open without sending.  Cancel: open nothing.";

INSTANTIATE_TEST_SUITE_P(
    Answers, UnsentBeforeSetup,
    testing::Values(
        SetupStepCase{"SaveAfterSending", IDC_SAVE_SETUP, kBeforeSaving, IDYES, true, "45", "T045"},
        SetupStepCase{"SaveWithoutSending", IDC_SAVE_SETUP, kBeforeSaving, IDNO, true, "30", ""},
        SetupStepCase{"SaveNothing", IDC_SAVE_SETUP, kBeforeSaving, IDCANCEL, false, "45", ""},
        SetupStepCase{"OpenAfterSending", IDC_OPEN_SETUP, kBeforeOpening, IDYES, true, "45",
                      "T045"},
        SetupStepCase{"OpenNothing", IDC_OPEN_SETUP, kBeforeOpening, IDCANCEL, false, "45", ""}),
    [](const testing::TestParamInfo<SetupStepCase>& info) { return info.param.name; });

}  // namespace
}  // namespace window_test
