// The serving state machines on a clock of the test's own: the line service (when bytes reach
// the timer and when answers leave, hosts coming and going) against the real engine, and the
// host sessions as the kernel's reports and the device's holders tell them.

#include "sim/line_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "sim/engine.h"
#include "sim/host_presence.h"

namespace sim_test {
using namespace sim;
namespace {

using Clock = LineService::Clock;
using Micros = std::chrono::microseconds;

struct Step {
    enum Kind { Arrive, Leave, Bytes } kind;
    int atUs;
    std::string bytes = {};
};

struct ServiceCase {
    const char* name;
    bool paced;
    std::vector<Step> steps;
    std::string taken;     // every byte the timer took, in order
    std::string sent;      // every byte that went out on the line
    int firstSentAtUs;     // when the first of them left; -1 when none did
    bool setupModeAfter;
    friend void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
};

class LineServiceCases : public testing::TestWithParam<ServiceCase> {};

// Plays the steps at their times, and in between does what falls due, as the transport would:
// bytes reach the timer, answers leave.
TEST_P(LineServiceCases, TakeAndAnswerAsTheLineWould) {
    const ServiceCase& c = GetParam();
    Engine engine;
    std::string taken;
    LineService line(c.paced, std::chrono::milliseconds(0), [&](char byte) {
        taken += byte;
        return std::optional<std::string>(engine.Receive(byte));
    });
    const Clock::time_point start{};
    std::string sent;
    int firstSentAtUs = -1;
    auto runUntil = [&](Clock::time_point until) {
        for (Clock::time_point now = line.WakeAt(); now <= until; now = line.WakeAt()) {
            line.Deliver(now);
            while (const std::optional<char> due = line.DueOut(now)) {
                if (sent.empty())
                    firstSentAtUs = static_cast<int>(
                        std::chrono::duration_cast<Micros>(now - start).count());
                sent += *due;
                line.Sent();
            }
        }
    };
    for (const Step& step : c.steps) {
        const Clock::time_point at = start + Micros(step.atUs);
        runUntil(at);
        line.Deliver(at);
        if (step.kind == Step::Arrive) line.HostArrived();
        if (step.kind == Step::Leave) line.HostLeft();
        for (const char byte : step.bytes) line.Received(byte, at);
    }
    runUntil(start + std::chrono::seconds(10));
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(firstSentAtUs, c.firstSentAtUs);
    EXPECT_EQ(engine.State().setupMode, c.setupModeAfter);
}

// At 9600 baud a byte takes 1.04 ms each way: "T?" is in by 2.08 ms, its answer starts
// leaving as the next byte time ends.
INSTANTIATE_TEST_SUITE_P(
    Table, LineServiceCases,
    testing::Values(
        ServiceCase{"AnsweredAtOnceUnpaced",
                    false,
                    {{Step::Arrive, 0}, {Step::Bytes, 500, "F?"}},
                    "F?",
                    "F1\r\n",
                    500,
                    false},
        ServiceCase{"PacedBothWays",
                    true,
                    {{Step::Arrive, 0}, {Step::Bytes, 0, "T?"}},
                    "T?",
                    "T030\r\n",
                    3124,
                    false},
        ServiceCase{"NothingIsSentWithoutAHost",
                    false,
                    {{Step::Bytes, 0, "yub"}},
                    "yub",
                    "",
                    -1,
                    true},
        // The host closes before its bytes are in: they still reach the timer, at once, and
        // the answers are lost.
        ServiceCase{"ALeavingHostsBytesReachTheTimerUnanswered",
                    true,
                    {{Step::Arrive, 0}, {Step::Bytes, 0, "yubX"}, {Step::Leave, 1000}},
                    "yubX",
                    "",
                    -1,
                    false},
        // An answer under way when its host leaves is lost; the next host starts empty.
        ServiceCase{"AnAnswerUnderWayIsLostAndTheNextHostStartsEmpty",
                    true,
                    {{Step::Arrive, 0},
                     {Step::Bytes, 0, "T?"},
                     {Step::Leave, 2500},
                     {Step::Arrive, 2600},
                     {Step::Bytes, 3000, "F?"}},
                    "T?F?",
                    "F1\r\n",
                    6124,
                    false},
        ServiceCase{"BytesAfterTheHostLeftAreTakenUnanswered",
                    false,
                    {{Step::Arrive, 0}, {Step::Leave, 100}, {Step::Bytes, 200, "yub"}},
                    "yub",
                    "",
                    -1,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The line holds what a port buffers; a flood meets a full line.
TEST(LineService, HoldsWhatTheLineHoldsAndNoMore) {
    Engine engine;
    LineService line(true, std::chrono::milliseconds(0),
                     [&](char byte) { return std::optional<std::string>(engine.Receive(byte)); });
    line.HostArrived();
    const Clock::time_point start{};
    size_t taken = 0;
    while (line.Room() > 0) {
        line.Received('T', start);
        ++taken;
    }
    EXPECT_EQ(taken, 4096u);  // a serial port's receive buffer
}

TEST(LineService, ATimerThatDropsTheLineTakesNothingMore) {
    std::string taken;
    LineService line(false, std::chrono::milliseconds(0), [&](char byte) {
        taken += byte;
        return byte == 'X' ? std::nullopt : std::optional<std::string>("ok\r\n");
    });
    line.HostArrived();
    for (const char byte : std::string("VXV")) line.Received(byte, Clock::time_point{});
    line.Deliver(Clock::time_point{});
    EXPECT_TRUE(line.Dropped());
    EXPECT_EQ(taken, "VX");
    EXPECT_EQ(line.DueOut(Clock::time_point{}), std::nullopt);
    EXPECT_EQ(line.Room(), 0u);
}

using Report = DeviceEvent;
using SessionStep = HostSessions::Step;

struct Look {
    std::vector<Report> reports;
    std::set<std::string> holders;
    std::vector<SessionStep> steps;
};

struct SessionCase {
    const char* name;
    std::vector<Look> looks;
    friend void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }
};

class HostSessionCases : public testing::TestWithParam<SessionCase> {};

TEST_P(HostSessionCases, BeginAndEndAsTheHoldersSay) {
    HostSessions sessions;
    int look = 0;
    for (const Look& l : GetParam().looks) {
        EXPECT_EQ(sessions.Apply(l.reports, l.holders), l.steps) << "look " << look;
        EXPECT_EQ(sessions.Present(), !l.holders.empty()) << "look " << look;
        ++look;
    }
}

constexpr Report O = Report::Opened;
constexpr Report C = Report::Closed;
constexpr SessionStep B = SessionStep::Began;
constexpr SessionStep E = SessionStep::Ended;

INSTANTIATE_TEST_SUITE_P(
    Table, HostSessionCases,
    testing::Values(
        SessionCase{"OneHost", {{{O}, {"7/3"}, {B}}, {{C}, {}, {E}}}},
        // Two opens close together read as one: the loser's close ends nothing.
        SessionCase{"TwoOpensReadAsOne",
                    {{{O}, {"7/3", "8/3"}, {B}}, {{C}, {"7/3"}, {}}, {{C}, {}, {E}}}},
        SessionCase{"ALoserComesAndGoesDuringASession",
                    {{{O}, {"7/3"}, {B}}, {{O, C}, {"7/3"}, {}}, {{C}, {}, {E}}}},
        // The next host opened before the look: the last one's descriptor is gone.
        SessionCase{"TheNextHostAlreadyThere", {{{O}, {"7/3"}, {B}}, {{C}, {"9/3"}, {E, B}}}},
        // A program that reconnects gets the descriptor number it had.
        SessionCase{"AReconnectOnTheSameDescriptor",
                    {{{O}, {"7/3"}, {B}}, {{C, O}, {"7/3"}, {E, B}}}},
        SessionCase{"AReconnectSeenInTwoBatches",
                    {{{O}, {"7/3"}, {B}}, {{C}, {"7/3"}, {}}, {{O}, {"7/3"}, {E, B}}}},
        SessionCase{"AHostThatCameAndWentBetweenLooks", {{{O, C}, {}, {B, E}}}},
        SessionCase{"TheNextHostCameAndWentToo",
                    {{{O}, {"7/3"}, {B}}, {{C, O, C}, {}, {E, B, E}}}},
        SessionCase{"ACloseFromBeforeTheWatchEndsNothing", {{{C}, {}, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim_test
