// The timer on a unix socket, as the far end of an emulated serial adapter: the test listens
// where the adapter would and plays the adapter's part, byte for byte.

#include "sim/socket_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "sim/line_pacer.h"
#include "sim/state_file.h"
#include "sim/transcript.h"
#include "tests/sim/adapter_socket.h"
#include "tests/support/config_home.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

using sim_test::AdapterSocket;

const std::string kVersionReply = std::string(kVersionLine1) + "\r\n" + kVersionLine2 + "\r\n";

class SocketTimerTest : public testing::Test {
  protected:
    SocketTimer& Start(Options options = {}) {
        timer_ = std::make_unique<SocketTimer>(adapter_.Path(), options,
                                               [this](const std::string&) { ++ends_; });
        adapter_.Accept();
        return *timer_;
    }

    test_support::ScopedConfigHome home_;  // a private folder for the socket and files
    AdapterSocket adapter_{home_.Path() / "adapter.sock"};
    std::atomic<int> ends_{0};
    std::unique_ptr<SocketTimer> timer_;
};

TEST_F(SocketTimerTest, AnswersTheCommandSetAndKeepsTheSettings) {
    Options options;
    options.stateFile = home_.Path() / "state";
    Start(options);
    adapter_.Send("Vyub");
    EXPECT_EQ(adapter_.Receive(kVersionReply.size() + 7), kVersionReply + "SETUP\r\n");
    adapter_.Send("T025L00000111");
    EXPECT_EQ(adapter_.Receive(17), "T025\r\nL00000111\r\n");
    EXPECT_EQ(timer_->Commands(), (std::vector<std::string>{"V", "yub", "T025", "L00000111"}));
    EXPECT_EQ(timer_->State().timeout, 25);
    TimerState saved;
    ASSERT_TRUE(LoadStateFile(options.stateFile, saved));
    EXPECT_EQ(saved.timeout, 25);
    EXPECT_FALSE(timer_->Ended());
}

// The adapter passes bytes as fast as they come; the line's rate is the timer's to keep. A
// lower bound only: a loaded machine makes the reply slower, never faster.
TEST_F(SocketTimerTest, APacedReplyTakesTheLinesTimeForEachByte) {
    Options options;
    options.paced = true;
    options.transcriptFile = home_.Path() / "transcript";
    Start(options);
    adapter_.Send("V");
    ASSERT_EQ(adapter_.Receive(kVersionReply.size()), kVersionReply);
    timer_.reset();  // flushes the transcript
    // Stamped no sooner than due: from the command's first bit to the reply's last byte, the
    // command and every byte of the reply each took a byte time at least.
    const std::vector<TranscriptEntry> entries = ReadTranscript(options.transcriptFile);
    ASSERT_EQ(entries.size(), 1 + kVersionReply.size());
    ASSERT_EQ(entries.front().direction, Transcript::Direction::In);
    constexpr long long kByteMicros = 1041;  // ten bits at 9600 baud, rounded down
    EXPECT_GE(entries.back().micros - entries.front().micros,
              static_cast<long long>(entries.size()) * kByteMicros);
}

TEST_F(SocketTimerTest, ATimerDroppingTheLineClosesTheSocketAsAnUnpluggedAdapter) {
    Options options;
    options.quirks.closeAfter = 1;
    Start(options);
    adapter_.Send("V");
    EXPECT_EQ(adapter_.Receive(kVersionReply.size()), kVersionReply);
    adapter_.Send("F?");
    bool closed = false;
    EXPECT_EQ(adapter_.Receive(1, &closed), "");
    EXPECT_TRUE(closed);
    ASSERT_TRUE(timer_->WaitForEnd(2000));
    EXPECT_EQ(*timer_->Ended(), "the timer dropped the line");
    EXPECT_EQ(ends_, 1);
}

TEST_F(SocketTimerTest, TheFarEndGoingAwayEndsTheLine) {
    Start();
    adapter_.Send("X");
    EXPECT_EQ(adapter_.Receive(11), "RACE MODE\r\n");
    adapter_.Hangup();
    ASSERT_TRUE(timer_->WaitForEnd(2000));
    EXPECT_EQ(*timer_->Ended(), "the far end closed the socket");
    EXPECT_EQ(ends_, 1);
}

TEST(SocketTimerSetUp, NoListenerAtThePathIsAnError) {
    test_support::ScopedConfigHome home;
    EXPECT_THROW(SocketTimer((home.Path() / "nobody.sock").string(), Options{}),
                 std::runtime_error);
}

}  // namespace
}  // namespace sim
