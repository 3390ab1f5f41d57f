// A pseudo-terminal set up as a serial line's far end: every byte passes unchanged.

#include "platform/basics/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace {

using basics::MakeRaw;
using basics::OpenRawPseudoTerminal;
using basics::PseudoTerminal;

// Owns both descriptors of a PseudoTerminal and closes them when the test leaves scope, including
// when an ASSERT returns early.
class Terminal {
  public:
    explicit Terminal(PseudoTerminal t) : t_(std::move(t)) {}
    ~Terminal() {
        ::close(t_.master);
        ::close(t_.slave);
    }
    // These give access to the held terminal's fields, as in line->master.
    const PseudoTerminal& operator*() const { return t_; }
    const PseudoTerminal* operator->() const { return &t_; }

  private:
    PseudoTerminal t_;
};

// Everything that arrives on fd within a second of quiet.
std::string Drain(int fd) {
    // Reading ends when a poll waits one second with nothing arriving, or when a read fails or
    // reaches end of file. The second restarts after each chunk, so a steady flow is read to its
    // end.
    std::string got;
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 1000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Control characters a cooked terminal would translate, swallow or act on.
const std::string kEveryKindOfByte("A\r\n\x03\x04\x11\x13\x1a\x7f\x08\xff\0Z", 13);

// Writes the awkward bytes through each end in turn. Any cooked-mode translation, signal
// character, erase or echo would make the drained text differ from what was written.
TEST(PseudoTerminal, PassesEveryByteUnchangedBothWays) {
    const Terminal line(OpenRawPseudoTerminal());
    ASSERT_TRUE(line->devicePath.starts_with("/dev/pts/")) << line->devicePath;
    ASSERT_EQ(::write(line->master, kEveryKindOfByte.data(), kEveryKindOfByte.size()),
              static_cast<ssize_t>(kEveryKindOfByte.size()));
    EXPECT_EQ(Drain(line->slave), kEveryKindOfByte);
    ASSERT_EQ(::write(line->slave, kEveryKindOfByte.data(), kEveryKindOfByte.size()),
              static_cast<ssize_t>(kEveryKindOfByte.size()));
    EXPECT_EQ(Drain(line->master), kEveryKindOfByte);  // and nothing echoed
}

TEST(PseudoTerminal, EndsAreClosedOnExecAndTheMasterNeverBlocks) {
    const Terminal line(OpenRawPseudoTerminal());
    // Close-on-exec keeps both ends out of any program the process later starts.
    EXPECT_NE(::fcntl(line->master, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(line->slave, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(line->master, F_GETFL) & O_NONBLOCK, 0);
    char byte = 0;
    // With nothing written, a read on the non-blocking master fails at once with EAGAIN instead of
    // waiting.
    EXPECT_EQ(::read(line->master, &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
}

TEST(PseudoTerminal, TakesTheSpeedGivenAndKeepsTheReceiverOn) {
    // B9600 is a speed_t constant, not the number 9600; both the input and the output speed must
    // report it.
    const Terminal line(OpenRawPseudoTerminal(B9600));
    termios settings{};
    ASSERT_EQ(::tcgetattr(line->slave, &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_EQ(::cfgetispeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_NE(settings.c_cflag & CREAD, 0u);
    EXPECT_NE(settings.c_cflag & CLOCAL, 0u);
}

// A pipe is no terminal, so tcgetattr fails with ENOTTY. MakeRaw must throw a system_error that
// carries that code and names the call. If it does not throw, ADD_FAILURE records that and the
// pipe is still closed.
TEST(PseudoTerminal, RawModeOnSomethingNotATerminalSaysWhichCallFailed) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    try {
        MakeRaw(pipeEnds[0]);
        ADD_FAILURE() << "a pipe was taken for a terminal";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOTTY);
        EXPECT_NE(std::string(error.what()).find("tcgetattr"), std::string::npos) << error.what();
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace
