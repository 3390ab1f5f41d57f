// The command set as tables: every command formed and every reply applied.

#include "link/timer_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using timerlink::Mode;

namespace {

// Rows keep replies as std::string so they can hold bytes past an embedded NUL; this turns each
// into the CString the reading functions take.
CString Reply(const std::string& bytes) {
    return CString(bytes);
}

// One row serves both readers: expected is what ReadReplyNumber returns, and noDigits marks rows
// where ReadTimeoutReply must give no value while the plain reader gives 0.
struct NumberCase {
    std::string reply;
    int expected;
    bool noDigits = false;  // nothing where the number is read
    // Names each row by its reply alone, so failure output shows the bytes, escaped NULs included.
    friend void PrintTo(const NumberCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.reply);
    }
};

class ReplyNumber : public testing::TestWithParam<NumberCase> {};

// The timeout reading is the same number, and none where the window's 0 stands for no digits.
TEST_P(ReplyNumber, IsReadFromTheSecondCharacterOn) {
    EXPECT_EQ(timerlink::ReadReplyNumber(Reply(GetParam().reply)), GetParam().expected);
    const std::optional<int> reading = timerlink::ReadTimeoutReply(Reply(GetParam().reply));
    // For "Tx" the plain reader gives 0 and the timeout reader nothing; for "T015" both give 15.
    EXPECT_EQ(reading, GetParam().noDigits ? std::nullopt : std::optional(GetParam().expected));
}

// The rows pin the reading down: blanks after the first character are skipped, a sign is taken,
// reading stops at the first non-digit ("T\t 12abc" gives 12), and numbers out of int range clamp
// to INT_MAX or INT_MIN. The last row's text is empty at its first byte, so "T15" after the NUL is
// never seen.
INSTANTIATE_TEST_SUITE_P(
    Timeout, ReplyNumber,
    testing::Values(NumberCase{"T015", 15}, NumberCase{"T", 0, true}, NumberCase{"T 42", 42},
                    NumberCase{"Tx", 0, true}, NumberCase{"", 0, true}, NumberCase{"T255", 255},
                    NumberCase{"X7", 7},  // the first character is not examined
                    NumberCase{"T-5", -5}, NumberCase{"T+9", 9}, NumberCase{"T\t 12abc", 12},
                    NumberCase{"T0042", 42}, NumberCase{"T99999999999999999999", INT_MAX},
                    NumberCase{"T-99999999999999999999", INT_MIN},
                    NumberCase{std::string("T1\0"
                                           "5",
                                           4),
                               1},  // text ends at its first NUL
                    NumberCase{std::string("\0"
                                           "T15",
                                           4),
                               0, true}));

// Padding is to at least three digits and nothing is cut off, so 1000 gives four.
TEST(TimeoutCommand, IsZeroPaddedToThreeDigits) {
    EXPECT_STREQ(timerlink::TimeoutCommand(7), "T007");
    EXPECT_STREQ(timerlink::TimeoutCommand(0), "T000");
    EXPECT_STREQ(timerlink::TimeoutCommand(5), "T005");
    EXPECT_STREQ(timerlink::TimeoutCommand(255), "T255");
    EXPECT_STREQ(timerlink::TimeoutCommand(1000), "T1000");
}

// flagBefore and flagAfter are equal in every row the reply can't decide, which shows an unread
// reply leaves the flag as it was.
struct ModeCase {
    Mode mode;
    std::string reply;
    BOOL flagBefore;
    BOOL flagAfter;
    std::string text;
    friend void PrintTo(const ModeCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.reply);
    }
};

class ModeReply : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeReply, SetsFlagAndSentence) {
    const ModeCase& c = GetParam();
    BOOL flag = c.flagBefore;
    // The sentence starts as leftover text, so each row also proves the sentence is replaced, the
    // error sentence included.
    CString text("left over");
    timerlink::ApplyModeReply(c.mode, Reply(c.reply), flag, text);
    EXPECT_EQ(flag, c.flagAfter);
    EXPECT_EQ(std::string(text.Text()), c.text);
}

// Only an exact reply is read: the mode's letter in capitals, then 0 or 1, and nothing else. A
// lowercase letter, a trailing space, another mode's letter, a digit 2 or an empty reply give that
// mode's error sentence; "D1" followed by a NUL still counts, since the text ends at the NUL.
INSTANTIATE_TEST_SUITE_P(
    AllModes, ModeReply,
    testing::Values(
        ModeCase{Mode::Finish, "F1", 0, 1,
                 "Detect finish on pin high (+5v).  Normal state is pin low (GND) when finish "
                 "line is illuminated"},
        ModeCase{Mode::Finish, "F0", 1, 0,
                 "Detect finish on pin low (GND).  Normal state is pin high (+5v) when finish "
                 "line is illuminated"},
        ModeCase{Mode::Finish, "f1", 0, 0, "Error reading finish line setting"},
        ModeCase{Mode::Finish, "f1", 1, 1, "Error reading finish line setting"},
        ModeCase{Mode::Finish, "F1 ", 0, 0, "Error reading finish line setting"},
        ModeCase{Mode::Finish, "", 1, 1, "Error reading finish line setting"},
        ModeCase{Mode::Gate, "G1", 0, 1, "Starting gate switch is ON when gate is closed."},
        ModeCase{Mode::Gate, "G0", 1, 0, "Starting gate switch is OFF when gate is closed."},
        ModeCase{Mode::Gate, "S1", 1, 1, "Error reading starting gate setting"},
        ModeCase{Mode::Segment, "S1", 0, 1,
                 "Segment is on when pin is high (+5v).  Pin low (GND) turns segment off"},
        ModeCase{Mode::Segment, "S0", 1, 0,
                 "Segment is on when pin is low (GND).  Pin high (+5v) turns segment off"},
        ModeCase{Mode::Segment, "S2", 0, 0, "Error reading segment setting"},
        ModeCase{Mode::Digit, "D1", 0, 1,
                 "Digit is on when pin is high (+5v).  Pin low (GND) turns digit off"},
        ModeCase{Mode::Digit, "D0", 1, 0,
                 "Digit is on when pin is low (GND).  Pin high (+5v) turns digit off"},
        ModeCase{Mode::Digit, std::string("D1\0", 3), 0, 1,
                 "Digit is on when pin is high (+5v).  Pin low (GND) turns digit off"},
        ModeCase{Mode::Digit, "F1", 1, 1, "Error reading digit setting"}));

// ModeChangeCommand asks for the opposite of the flag it is given, while ModeSetCommand asks for
// the flag's own value: with flag 1, Finish gives "F0" to change and "F1" to set.
TEST(ModeCommands, QuerySwitchAwayFromTheCurrentFlagAndSetAFlag) {
    struct Row {
        Mode mode;
        const char* query;
        const char* whenSet;
        const char* whenClear;
    };
    const Row rows[] = {{Mode::Finish, "F?", "F0", "F1"},
                        {Mode::Gate, "G?", "G0", "G1"},
                        {Mode::Segment, "S?", "S0", "S1"},
                        {Mode::Digit, "D?", "D0", "D1"}};
    for (const Row& row : rows) {
        EXPECT_STREQ(timerlink::ModeQuery(row.mode), row.query);
        EXPECT_STREQ(timerlink::ModeChangeCommand(row.mode, 1), row.whenSet);
        EXPECT_STREQ(timerlink::ModeChangeCommand(row.mode, 0), row.whenClear);
        EXPECT_STREQ(timerlink::ModeSetCommand(row.mode, 1), row.whenClear);
        EXPECT_STREQ(timerlink::ModeSetCommand(row.mode, 0), row.whenSet);
    }
}

struct LanesCase {
    std::string reply;
    timerlink::LaneValues before;  // lane 1 first
    timerlink::LaneValues after;
    friend void PrintTo(const LanesCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.reply);
    }
};

class LanesReply : public testing::TestWithParam<LanesCase> {};

TEST_P(LanesReply, EachPositionDecidesOnlyItsOwnLane) {
    const LanesCase& c = GetParam();
    timerlink::LaneValues lanes = c.before;
    // Each field points into lanes, so ApplyLanesReply writes lane values in place and a lane its
    // reply can't decide keeps its old value.
    timerlink::LaneFields fields{};
    for (size_t i = 0; i < lanes.size(); ++i) fields[i] = &lanes[i];
    timerlink::ApplyLanesReply(Reply(c.reply), fields);
    EXPECT_EQ(lanes, c.after);
}

// A reply is "L", two characters not examined, then one character per lane from lane 6 down to
// lane 1, each '0' or '1'. For "L00100000" only lane 6 is '1', giving {0,0,0,0,0,1}. A short reply
// sets only the lanes it reaches, a wrong first letter or empty reply changes none, bytes after
// the sixth lane are ignored, and a NUL ends the text, so the last row sets only lanes 6 and 5.
INSTANTIATE_TEST_SUITE_P(
    Lanes, LanesReply,
    testing::Values(LanesCase{"L00100000", {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1}},
                    // lanes 6..1 = '1','?','0','1','0','1'
                    LanesCase{"L001?0101", {0, 1, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1}},
                    LanesCase{"L001", {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1}},
                    LanesCase{"X00111111", {0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1}},
                    LanesCase{"", {1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}},
                    LanesCase{"Lxx111111", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
                    LanesCase{"L00000000extra", {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
                    LanesCase{std::string("L0011\0"
                                          "111",
                                          9),
                              {0, 0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 1, 1}}));

// The command is "L00", then lane 6 down to lane 1: {1,1,0,1,0,0} has lanes 6..1 as 0,0,1,0,1,1,
// giving "L00001011".
TEST(LanesCommand, CarriesLaneSixFirst) {
    EXPECT_STREQ(timerlink::LanesCommand({1, 1, 0, 1, 0, 0}), "L00001011");
    EXPECT_STREQ(timerlink::LanesCommand({1, 1, 1, 1, 1, 1}), "L00111111");
    EXPECT_STREQ(timerlink::LanesCommand({0, 0, 0, 0, 0, 0}), "L00000000");
    EXPECT_STREQ(timerlink::LanesCommand({0, 0, 0, 0, 0, 1}), "L00100000");
}

// Case is ignored but the length is not: a trailing space, a shorter word and the empty string are
// all refused.
TEST(SetupReply, IsComparedWithoutCase) {
    EXPECT_TRUE(timerlink::IsSetupConfirmed("SETUP"));
    EXPECT_TRUE(timerlink::IsSetupConfirmed("setup"));
    EXPECT_TRUE(timerlink::IsSetupConfirmed("SetUp"));
    EXPECT_FALSE(timerlink::IsSetupConfirmed("SETUP "));
    EXPECT_FALSE(timerlink::IsSetupConfirmed(""));
    EXPECT_FALSE(timerlink::IsSetupConfirmed("SETU"));
}

}  // namespace
