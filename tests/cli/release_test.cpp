// However a run of zelvora-cli ends, the port is free for the next run at once, whoever runs
// it: killed outright (SIGKILL runs none of its code) or left without a reader for its output.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "sim/pty_timer.h"
#include "tests/cli/cli_process.h"
#include "tests/support/config_home.h"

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

    const CliResult next = cli_test::RunCli({"--port", "COM9", "show"});
    EXPECT_NE(next.status, 4) << next.err;
    EXPECT_EQ(Wire(kShow.size() * 2), kShow + kShow);
}

}  // namespace
