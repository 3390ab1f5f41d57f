// The user's own terminal is never taken for a timer's line, whatever name leads to it: the
// program runs with it as its controlling terminal or its standard input, and tries the
// names that lead there as a user might type or map them. Nothing may reach the terminal,
// and its settings stay as they were.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/port_opening.h"
#include "link/serial_line.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace std::chrono_literals;

enum class Seat { kControllingTerminal, kStandardInput };

struct TerminalCase {
    const char* label;
    Seat seat;
    std::vector<std::string> names;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.label;
}

class OwnTerminal : public testing::TestWithParam<TerminalCase> {
  protected:
    test_support::ScopedConfigHome home_;
    test_support::PtyPair terminal_;
};

// Runs in a child: takes the terminal as the case says, then acts as the program would on
// each name. The exit status is 0 when every name was refused as absent and left out of the
// list, else the number of the first name that was not.
[[noreturn]] void TryNames(const TerminalCase& c, const std::string& slave, int slave_fd) {
    if (::setsid() < 0) ::_exit(100);
    if (c.seat == Seat::kControllingTerminal) {
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) != 0) ::_exit(101);
    } else if (::dup2(slave_fd, STDIN_FILENO) != STDIN_FILENO) {
        ::_exit(102);
    }
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        const CString name(c.names[i].c_str());
        const timerlink::PortOpening opening = timerlink::OpenPort(name);
        if (opening.Opened() || opening.failed.failure != timerlink::Failure::NoSuchPort) {
            const HANDLE port = opening.handle;
            if (port != INVALID_HANDLE_VALUE && timerlink::ConfigurePort(port))
                timerlink::WriteCommand(port, "V");
            ::_exit(static_cast<int>(i) + 1);
        }
        for (const CString& listed : timerlink::DiscoverPorts())
            if (listed == name) ::_exit(static_cast<int>(i) + 1);
    }
    ::_exit(0);
}

TEST_P(OwnTerminal, IsRefusedAsAbsentWithNothingWritten) {
    home_.MaskSerialConsolePorts();
    home_.MapPort("COM50", terminal_.SlavePath());
    termios before{};
    ASSERT_EQ(::tcgetattr(terminal_.SlaveFd(), &before), 0);

    const pid_t child = ::fork();
    if (child == 0) TryNames(GetParam(), terminal_.SlavePath(), terminal_.SlaveFd());
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1..: the name of that number was taken; 100..: set-up";

    EXPECT_EQ(terminal_.Receive(1, 200ms), "");
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal_.SlaveFd(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

INSTANTIATE_TEST_SUITE_P(
    Seats, OwnTerminal,
    testing::Values(
        TerminalCase{"controlling_terminal", Seat::kControllingTerminal, {"/dev/tty", "COM50"}},
        TerminalCase{"standard_input", Seat::kStandardInput, {"/dev/stdin", "/dev/fd/0", "COM50"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
