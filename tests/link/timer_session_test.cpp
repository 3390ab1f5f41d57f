// The conversation both programs hold, against the simulated timer on a pseudo-terminal: the
// handshake's tolerance, the probe's fallback, one reading of the settings, and a stop that
// lets the reply under way finish and sends nothing but the release after it.

#include "link/timer_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/pty_timer.h"
#include "tests/support/config_home.h"

namespace {

using timerlink::TimerSession;

class SessionAgainstTimer : public testing::Test {
  protected:
    SessionAgainstTimer() { home_.MaskSerialConsolePorts(); }

    // Starts the timer as COM9 and opens a session on it as both programs do.
    std::unique_ptr<TimerSession> Open(sim::Options options = {}, std::function<bool()> stop = {}) {
        timer_ = std::make_unique<sim::PtyTimer>(std::move(options));
        timer_->MapAs("COM9", /*replace=*/true);
        timerlink::SessionOpening opening = TimerSession::Open("COM9", std::move(stop));
        EXPECT_TRUE(opening.session);
        return std::move(opening.session);
    }

    std::string Wire(const std::string& expected) const {
        timer_->WaitForReceived(expected.size(), 2000);
        return timer_->ReceivedBytes();
    }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<sim::PtyTimer> timer_;
};

struct SetupCase {
    const char* name;
    int linesBeforeSetup;
    bool lowercase;
    bool neverSetup;
    bool confirmed;
    friend void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }
};

class SetupTolerance : public SessionAgainstTimer, public testing::WithParamInterface<SetupCase> {};

// Up to four further lines after the reply to "yub", the fourth not compared, and "SETUP" in
// any case; the settings read that follows starts with the timer's next reply.
TEST_P(SetupTolerance, FollowsTheHandshake) {
    sim::Options options;
    options.quirks.linesBeforeSetup = GetParam().linesBeforeSetup;
    options.quirks.lowercaseSetup = GetParam().lowercase;
    options.quirks.neverSetup = GetParam().neverSetup;
    auto session = Open(options);
    ASSERT_TRUE(session->Connect());
    EXPECT_EQ(session->VersionFirstLine(), sim::kVersionLine1);
    EXPECT_EQ(session->VersionSecondLine(), sim::kVersionLine2);
    EXPECT_EQ(session->SetupConfirmed(), GetParam().confirmed);
    // Every line ended, junk lines included: nothing reads as bytes without a reply.
    EXPECT_FALSE(session->StrayBytes());
    if (!GetParam().neverSetup) {
        EXPECT_EQ(session->ReadSettings().timeout, 30);
    }
}

INSTANTIATE_TEST_SUITE_P(LinesBeforeSetup, SetupTolerance,
                         testing::Values(SetupCase{"None", 0, false, false, true},
                                         SetupCase{"Lowercase", 0, true, false, true},
                                         SetupCase{"ThreeOthers", 3, false, false, true},
                                         SetupCase{"FourOthersLeaveItUncompared", 4, false, false,
                                                   false},
                                         SetupCase{"Never", 0, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionAgainstTimer, AVersionProbeWithoutAnswerFallsBackToLeavingSetupMode) {
    sim::Options options;
    options.quirks.silentToVersion = true;
    auto session = Open(options);
    EXPECT_FALSE(session->Probe().IsEmpty());
    EXPECT_EQ(Wire("VX"), "VX");
}

TEST_F(SessionAgainstTimer, UnrecognisedRepliesAreNamedAsUnread) {
    sim::Options options;
    options.quirks.garbled = {"T?", "G?", "L?"};
    auto session = Open(options);
    ASSERT_TRUE(session->Connect());
    const timerlink::TimerSettings settings = session->ReadSettings();
    EXPECT_EQ(settings.Unread(), (std::vector<std::string>{"timeout", "gate", "lanes"}));
    EXPECT_EQ(settings.gate.text, "Error reading starting gate setting");
    EXPECT_EQ(settings.finish.flag, 1);
    EXPECT_TRUE(settings.anyReply);
}

// The stop question is asked before each command: the one whose reply is awaited when the
// answer turns to yes is read to its end, then only the release goes out.
TEST_F(SessionAgainstTimer, AStopSendsNothingButTheRelease) {
    int asked = 0;
    // Asked before "V", the second version line, "yub", "T?" and "F?"; then the answer is yes.
    auto session = Open({}, [&] { return ++asked > 5; });
    ASSERT_TRUE(session->Connect());
    const timerlink::TimerSettings settings = session->ReadSettings();
    EXPECT_TRUE(session->Stopped());
    EXPECT_FALSE(session->Lost());
    EXPECT_EQ(settings.timeout, 30);
    EXPECT_EQ(settings.finish.flag, 1);
    EXPECT_EQ(settings.Unread(), (std::vector<std::string>{"gate", "segment", "digit", "lanes"}));
    session->Release();
    EXPECT_EQ(Wire("VyubT?F?X"), "VyubT?F?X");
}

TEST_F(SessionAgainstTimer, SettersReportWhatTheTimerAnswered) {
    sim::Options options;
    options.quirks.wrongLanesEcho = true;
    auto session = Open(options);
    ASSERT_TRUE(session->Connect());
    EXPECT_EQ(session->SetTimeout(7), 7);
    EXPECT_FALSE(session->SetLanes({1, 1, 0, 0, 0, 0}));
    session->SetMode(timerlink::Mode::Digit, 1);
    EXPECT_EQ(session->ReadSettings().digit.flag, 1);
    EXPECT_EQ(Wire("VyubT007L00000011D1T?F?G?S?D?L?"), "VyubT007L00000011D1T?F?G?S?D?L?");
}

}  // namespace
