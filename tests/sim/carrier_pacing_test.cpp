// Both carriers serve through one line model: a paced timer with a slow quirk keeps the same
// time for every byte whether a host opens its pseudo-terminal or an adapter carries its bytes
// over a socket. Lower bounds only: a loaded machine makes bytes later, never sooner.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/engine.h"
#include "sim/pty_timer.h"
#include "sim/socket_timer.h"
#include "sim/transcript.h"
#include "tests/sim/adapter_socket.h"
#include "tests/support/config_home.h"

namespace sim {
namespace {

const std::string kVersionReply = std::string(kVersionLine1) + "\r\n" + kVersionLine2 + "\r\n";

// A host of the timer, on one carrier: it sends bytes and reads what comes back.
class Host {
  public:
    virtual ~Host() = default;
    virtual void Send(const std::string& bytes) = 0;
    virtual std::string Receive(size_t count) = 0;
};

// A program that opens the pseudo-terminal's device raw, as a serial port.
class TerminalHost : public Host {
  public:
    explicit TerminalHost(const Options& options) : timer_(options) {
        fd_ = open(timer_.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (fd_ < 0 || tcgetattr(fd_, &raw) != 0) throw std::runtime_error("opening the device");
        cfmakeraw(&raw);
        tcsetattr(fd_, TCSANOW, &raw);
    }
    ~TerminalHost() override { close(fd_); }
    void Send(const std::string& bytes) override {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string Receive(size_t count) override {
        std::string bytes;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bytes.size() < count && std::chrono::steady_clock::now() < giveUp) {
            pollfd readable{fd_, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

  private:
    PtyTimer timer_;
    int fd_ = -1;
};

// The adapter at the far end of the timer's socket.
class AdapterHost : public Host {
  public:
    AdapterHost(const std::filesystem::path& folder, const Options& options)
        : adapter_(folder / "adapter.sock"), timer_(adapter_.Path(), options) {
        adapter_.Accept();
    }
    void Send(const std::string& bytes) override { adapter_.Send(bytes); }
    std::string Receive(size_t count) override { return adapter_.Receive(count); }

  private:
    sim_test::AdapterSocket adapter_;
    SocketTimer timer_;
};

enum class Carrier { kPseudoTerminal, kSocket };

class CarrierPacing : public testing::TestWithParam<Carrier> {};

TEST_P(CarrierPacing, EachByteTakesTheLinesTimeAndTheQuirksDelay) {
    const test_support::ScopedConfigHome home;
    Options options;
    options.paced = true;
    options.quirks.byteDelayMs = 2;
    options.transcriptFile = home.Path() / "transcript";
    {
        std::unique_ptr<Host> host;
        if (GetParam() == Carrier::kPseudoTerminal) {
            host = std::make_unique<TerminalHost>(options);
        } else {
            host = std::make_unique<AdapterHost>(home.Path(), options);
        }
        host->Send("V");
        ASSERT_EQ(host->Receive(kVersionReply.size()), kVersionReply);
    }  // the timer is gone: its transcript is complete

    const std::vector<TranscriptEntry> entries = ReadTranscript(options.transcriptFile);
    ASSERT_EQ(entries.size(), 1 + kVersionReply.size());
    ASSERT_EQ(entries.front().direction, Transcript::Direction::In);
    constexpr long long kByteMicros = 1041;  // ten bits at 9600 baud, rounded down
    constexpr long long kDelayMicros = 2000;
    // The command is in after its byte time; each byte of the answer is due the delay and its
    // own byte time after the one before it. A byte sent late does not push back the next.
    for (size_t j = 1; j < entries.size(); ++j) {
        EXPECT_EQ(entries[j].direction, Transcript::Direction::Out) << j;
        const long long due =
            kByteMicros + static_cast<long long>(j) * (kByteMicros + kDelayMicros);
        EXPECT_GE(entries[j].micros - entries[0].micros, due - 1) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(BothCarriers, CarrierPacing,
                         testing::Values(Carrier::kPseudoTerminal, Carrier::kSocket),
                         [](const testing::TestParamInfo<Carrier>& info) {
                             return info.param == Carrier::kPseudoTerminal ? "PseudoTerminal"
                                                                           : "Socket";
                         });

}  // namespace
}  // namespace sim
