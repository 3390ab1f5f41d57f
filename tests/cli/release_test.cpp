// However a run of zelvora-cli ends, the port is free for the next run at once, whoever runs
// it: killed outright (SIGKILL runs none of its code) or left without a reader for its output.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/engine.h"
#include "sim/pty_timer.h"
#include "tests/cli/cli_process.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

using cli_test::CliProcess;
using cli_test::CliResult;

// What a whole `show` puts on the wire.
const std::string kShow =
    "Vyub"
    "T?F?G?S?D?L?"
    "X";

class CliRelease : public testing::Test {
  protected:
    CliRelease() { home_.MaskSerialConsolePorts(); }

    void StartTimer(sim::Options options) {
        timer_ = std::make_unique<sim::PtyTimer>(options);
        timer_->MapAs("COM9", /*replace=*/true);
    }

    // Every byte the timer took off the line, once `count` bytes (or 2 s) have come.
    std::string Wire(size_t count) const {
        timer_->WaitForReceived(count, 2000);
        return timer_->ReceivedBytes();
    }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<sim::PtyTimer> timer_;
};

// A run killed while it waits for a reply leaves the port to the next run, by the same user
// and, as root can show, by an ordinary one.
TEST_F(CliRelease, AfterAKillMidCommandTheNextRunTakesThePort) {
    sim::Options options;
    options.quirks.cutReply = {"T042"};  // the change's reply never ends: the run waits for it
    StartTimer(options);
    const std::string change =
        "Vyub"
        "T042";
    {
        CliProcess killed({"--port", "COM9", "set", "timeout", "42"});
        ASSERT_EQ(Wire(change.size()), change);
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.Wait().status, -1) << "not ended by the signal";
    }
    // The timer has taken the killed run's close: the next run's bytes cannot be taken as the
    // killed one's (a terminal does not say whose a byte is). The port is the next run's at
    // once all the same, or it would find it busy.
    ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));
    const CliResult next = cli_test::RunCli({"--port", "COM9", "show"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Wire(change.size() + kShow.size()), change + kShow);

    if (geteuid() != 0) return;
    const std::string device = timer_->DevicePath();
    ASSERT_EQ(chmod(device.c_str(), 0666), 0);
    {
        CliProcess killed({"--port", device, "set", "timeout", "42"});
        ASSERT_EQ(Wire(change.size() * 2 + kShow.size()), change + kShow + change);
        killed.Signal(SIGKILL);
        killed.Wait();
    }
    ASSERT_TRUE(timer_->WaitForSessionsEnded(3, 5000));
    constexpr cli_test::CliUser kNobody{65534, 65534};
    const CliResult other = cli_test::RunCliAs(kNobody, {"--port", device, "show"});
    if (other.status == cli_test::kCannotSwitchUser)
        GTEST_SKIP() << "this process cannot switch to the user nobody";
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(Wire(change.size() * 2 + kShow.size() * 2), change + kShow + change + kShow);
}

// `zelvora-cli show 2>&1 | head -1`: the reader is gone before the warning about setup mode
// is written, in the middle of the conversation. The timer is still let go with "X", last,
// and the next run takes the port.
TEST_F(CliRelease, AReaderThatGoesAwayDoesNotStopTheRelease) {
    sim::Options options;
    options.quirks.neverSetup = true;
    StartTimer(options);
    CliProcess unread({"--port", "COM9", "show"});
    unread.CloseOutput();
    const CliResult ended = unread.Wait();
    EXPECT_NE(ended.status, -1) << "ended by a signal";
    EXPECT_EQ(Wire(kShow.size()), kShow);
    ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));  // as in the test above

    const CliResult next = cli_test::RunCli({"--port", "COM9", "show"});
    EXPECT_NE(next.status, 4) << next.err;
    EXPECT_EQ(Wire(kShow.size() * 2), kShow + kShow);
}

// A timer that answers whoever has the line, with none of the simulator's sorting of which
// program sent which bytes: two runs' turns on the line are then told apart by the bytes
// alone. The far end of a pseudo-terminal, on a thread of this process.
class TimerForAnyHost {
  public:
    TimerForAnyHost() {
        home_.MaskSerialConsolePorts();
        home_.MapPort("COM9", line_.SlavePath());
        serving_ = std::thread([this] { Serve(); });
    }
    ~TimerForAnyHost() {
        stop_ = true;
        serving_.join();
    }

    // Every byte taken off the line, once `count` have come or 2 s have passed.
    std::string Received(size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(2), [&] { return received_.size() >= count; });
        return received_;
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd master{line_.MasterFd(), POLLIN, 0};
            if (::poll(&master, 1, 20) <= 0) continue;
            char bytes[256];
            const ssize_t n = ::read(line_.MasterFd(), bytes, sizeof bytes);
            if (n <= 0) continue;
            std::string answer;
            for (ssize_t i = 0; i < n; ++i) answer += engine_.Receive(bytes[i]);
            if (!answer.empty() && ::write(line_.MasterFd(), answer.data(), answer.size()) < 0) {
                continue;  // nobody has the line: the answer is lost, as on a serial port
            }
            std::lock_guard lock(mutex_);
            received_.append(bytes, static_cast<size_t>(n));
            arrived_.notify_all();
        }
    }

    test_support::ScopedConfigHome home_;
    test_support::PtyPair line_;
    sim::Engine engine_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string received_;
    std::atomic<bool> stop_ = false;
    std::thread serving_;
};

// Two runs started at the same moment on one port: one is served, and the other is either told
// the port is busy (having sent nothing) or served after it; never both refused, never both on
// the line at once.
TEST(CliTwoAtOnce, OneIsServedAndTheOtherIsRefusedOrServedAfterIt) {
    constexpr int kRounds = 30;
    TimerForAnyHost timer;
    std::string wire;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        CliProcess first({"--port", "COM9", "show"});
        CliProcess second({"--port", "COM9", "show"});
        const CliResult results[] = {first.Wait(), second.Wait()};
        int served = 0;
        for (const CliResult& result : results) {
            if (result.status == 0) {
                ++served;
                wire += kShow;
            } else {
                EXPECT_EQ(result.status, 4) << result.err;
                EXPECT_TRUE(result.err.starts_with(
                    "zelvora-cli: Port is already in use by another process\n"))
                    << result.err;
            }
        }
        EXPECT_GE(served, 1) << "both were refused";
        // Whole conversations one after the other: the runs never had the line at once.
        ASSERT_EQ(timer.Received(wire.size()), wire);
    }
}

}  // namespace
