// The time rules of reading a reply line, played on a scripted port with a clock of its own:
// bytes arrive at scripted times, and a read waits on the script's clock, not the machine's.
// The real waits on a pseudo-terminal are in serial_line_test.cpp, one per limit.

#include "link/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace timerlink {
namespace {

constexpr int kNever = 1 << 30;

struct Arrival {
    int atMs;  // since the read began
    std::string bytes;
};

struct Script {
    std::vector<Arrival> arrivals;
    int goneAtMs = kNever;          // the kernel reports the device gone from then on
    int refusesLimitsAtMs = kNever;  // the port refuses read limits given from then on
};

// A port that receives the script's bytes at their times. A read of one byte waits what the
// limits give for one byte (the multiplier once, plus the constant), as the serial layer does.
class ScriptedPort : public ByteSource {
  public:
    explicit ScriptedPort(const Script& script) : script_(script) {
        for (const Arrival& arrival : script.arrivals) {
            for (char byte : arrival.bytes) pending_.push_back({arrival.atMs, byte});
        }
    }

    Clock::time_point Now() const override { return start_ + std::chrono::milliseconds(nowMs_); }

    bool SetReadLimits(const COMMTIMEOUTS& timeouts) override {
        if (nowMs_ >= script_.refusesLimitsAtMs || nowMs_ >= script_.goneAtMs) return false;
        limits_ = timeouts;
        return true;
    }

    bool ReadByte(char& byte, DWORD& count) override {
        count = 0;
        if (nowMs_ >= script_.goneAtMs) return false;
        const int limitMs =
            static_cast<int>(limits_.ReadTotalTimeoutMultiplier + limits_.ReadTotalTimeoutConstant);
        EXPECT_GT(limitMs, 0) << "a read without a limit at " << nowMs_ << " ms";
        const int nextAtMs = pending_.empty() ? kNever : std::max(pending_.front().atMs, nowMs_);
        const int waitEndsMs = nowMs_ + limitMs;
        if (script_.goneAtMs < std::min(nextAtMs, waitEndsMs)) {
            nowMs_ = script_.goneAtMs;
            return false;
        }
        if (nextAtMs < waitEndsMs) {
            nowMs_ = nextAtMs;
            byte = pending_.front().byte;
            pending_.pop_front();
            count = 1;
            return true;
        }
        nowMs_ = waitEndsMs;
        return true;
    }

    int NowMs() const { return nowMs_; }
    const COMMTIMEOUTS& Limits() const { return limits_; }

  private:
    struct Byte {
        int atMs;
        char byte;
    };
    Script script_;
    std::deque<Byte> pending_;
    const Clock::time_point start_ = Clock::now();
    int nowMs_ = 0;
    // As the program configures the port: 1000 ms for each byte asked for, plus 1000 ms.
    COMMTIMEOUTS limits_{1000, 1000, 1000, 0, 0};
};

struct TimeCase {
    const char* name;
    Script script;
    LineEnd end;
    std::string text;
    int endsAtMs;
    std::optional<std::string> nextLine = std::nullopt;  // the following read, when it matters
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
};

class LineTimeRules : public testing::TestWithParam<TimeCase> {};

TEST_P(LineTimeRules, EndTheLineAsAndWhenTheyShould) {
    const TimeCase& c = GetParam();
    ScriptedPort port(c.script);
    const RawLine line = ReadRawLine(port);
    EXPECT_EQ(line.reply.end, c.end);
    EXPECT_EQ(std::string(line.reply.text.Text()), c.text);
    EXPECT_EQ(port.NowMs(), c.endsAtMs);
    if (c.end != LineEnd::Lost) {
        // However the last wait was cut, the next read starts with the full 2 s for a byte.
        EXPECT_EQ(port.Limits().ReadTotalTimeoutConstant, 1000u);
        EXPECT_EQ(port.Limits().ReadTotalTimeoutMultiplier, 1000u);
    }
    if (c.nextLine) {
        const RawLine next = ReadRawLine(port);
        EXPECT_EQ(next.reply.end, LineEnd::Complete);
        EXPECT_EQ(std::string(next.reply.text.Text()), *c.nextLine) << "the line after";
    }
}

// Each limit on either side of its edge: 2 s for each byte, 4 s for the whole line.
INSTANTIATE_TEST_SUITE_P(
    Table, LineTimeRules,
    testing::Values(
        TimeCase{"WholeLineAtOnce", {{{0, "F1\r\n"}}}, LineEnd::Complete, "F1", 0},
        TimeCase{"NothingAtAll", {}, LineEnd::Silent, "", 2000},
        TimeCase{"FirstByteJustInsideTheByteLimit", {{{1990, "G0\n"}}}, LineEnd::Complete, "G0",
                 1990},
        TimeCase{"SilenceAfterPartOfALineAbandonsIt",
                 {{{0, "F1"}, {2500, "0\n"}}},
                 LineEnd::Silent,
                 "",
                 2000,
                 "0"},
        TimeCase{"GapsJustInsideTheByteLimit",
                 {{{0, "A"}, {1990, "B"}, {3980, "\n"}}},
                 LineEnd::Complete,
                 "AB",
                 3980},
        TimeCase{"GapJustPastTheByteLimit",
                 {{{0, "A"}, {2010, "B\n"}}},
                 LineEnd::Silent,
                 "",
                 2000,
                 "B"},
        TimeCase{"TrickleEndsAtTheLineBoundAndTheLateBytesStartTheNext",
                 {{{200, "A"}, {1700, "B"}, {3200, "C"}, {5000, "D\n"}}},
                 LineEnd::TooSlow,
                 "",
                 4000,
                 "D"},
        TimeCase{"LineFeedJustInsideTheLineBound",
                 {{{1500, "A"}, {3000, "B"}, {3990, "\n"}}},
                 LineEnd::Complete,
                 "AB",
                 3990},
        TimeCase{"LineFeedJustPastTheLineBound",
                 {{{1500, "A"}, {3000, "B"}, {4010, "C\n"}}},
                 LineEnd::TooSlow,
                 "",
                 4000,
                 "C"},
        // Less than a byte's limit was left: the silence ends the line at its bound.
        TimeCase{"SilenceNearTheBound",
                 {{{1000, "A"}, {2500, "B"}}},
                 LineEnd::TooSlow,
                 "",
                 4000},
        TimeCase{"DeviceGoneWhileWaiting",
                 {{{0, "T0"}}, 500},
                 LineEnd::Lost,
                 "",
                 500},
        TimeCase{"CutLimitRefused",
                 {{{1000, "A"}, {2500, "B\n"}}, kNever, 2000},
                 LineEnd::Lost,
                 "",
                 2500},
        // The full limit cannot be put back after a cut wait: the port is as good as gone.
        TimeCase{"FullLimitRefusedAfterACutWait",
                 {{{1000, "A"}, {2500, "B"}, {2700, "\n"}}, kNever, 2600},
                 LineEnd::Lost,
                 "",
                 2700}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrayCase {
    const char* name;
    Script script;
    bool stray;  // bytes came, yet no reply line
    friend void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }
};

class StrayBytes : public testing::TestWithParam<StrayCase> {};

// Bytes that make no reply tell a noisy line from a silent one, however the line was ended.
TEST_P(StrayBytes, AreNotedWhenTheyMakeNoReply) {
    ScriptedPort port(GetParam().script);
    EXPECT_EQ(ReadRawLine(port).reply.strayBytes, GetParam().stray);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrayBytes,
    testing::Values(
        StrayCase{"AReply", {{{0, "F1\r\n"}}}, false},
        StrayCase{"NothingAtAll", {}, false},
        StrayCase{"NoiseThenSilence", {{{0, "\xE0\xF8\x80\xFE"}}}, true},
        StrayCase{"PartOfALineThenSilence", {{{0, "F1\r"}, {2500, "\n"}}}, true},
        StrayCase{"ATrickleNeverEnded", {{{200, "A"}, {1700, "B"}, {3200, "C"}}}, true},
        StrayCase{"AnOverlongLine", {{{0, std::string(kMaxReplyLength + 50, 'x') + "\n"}}}, true},
        StrayCase{"AnEmptyLine", {{{0, "\r\n"}}}, true},
        StrayCase{"ALineThatBeginsWithNul", {{{0, std::string("\0F1\n", 4)}}}, true},
        StrayCase{"GoneBeforeAnyByte", {{}, 500}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace timerlink
