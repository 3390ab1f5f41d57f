/*
 * Opens pseudo-terminals in raw mode. Check turns each failed system call into std::system_error.
 * OpenRawPseudoTerminal opens the pair and puts it in raw mode. It then marks both ends
 * close-on-exec and the master non-blocking, and closes both if any step throws.
 */
#include "platform/basics/pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace basics {
namespace {

void Check(int result, const char* call) {
    if (result < 0) throw std::system_error(errno, std::generic_category(), call);
}

// Read, then write with the new bits added, so flags already set are kept. Descriptor flags and
// status flags need separate get and set commands.
void AddFlags(int fd, int getCommand, int setCommand, int flags, const char* call) {
    const int current = ::fcntl(fd, getCommand);
    Check(current, call);
    Check(::fcntl(fd, setCommand, current | flags), call);
}

}  // namespace

void MakeRaw(int fd, std::optional<speed_t> speed) {
    termios settings{};
    Check(::tcgetattr(fd, &settings), "tcgetattr");
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    // cfsetspeed sets input and output speed alike, before tcsetattr applies the whole set.
    if (speed) Check(::cfsetspeed(&settings, *speed), "cfsetspeed");
    Check(::tcsetattr(fd, TCSANOW, &settings), "tcsetattr");
}

PseudoTerminal OpenRawPseudoTerminal(std::optional<speed_t> speed) {
    PseudoTerminal terminal;
    std::array<char, 128> name{};
    Check(::openpty(&terminal.master, &terminal.slave, name.data(), nullptr, nullptr), "openpty");
    try {
        // Copied so the result does not refer to the local buffer.
        terminal.devicePath = name.data();
        MakeRaw(terminal.slave, speed);
        AddFlags(terminal.master, F_GETFD, F_SETFD, FD_CLOEXEC, "fcntl");
        AddFlags(terminal.slave, F_GETFD, F_SETFD, FD_CLOEXEC, "fcntl");
        AddFlags(terminal.master, F_GETFL, F_SETFL, O_NONBLOCK, "fcntl");
    } catch (...) {
        ::close(terminal.master);
        ::close(terminal.slave);
        // Rethrows the original exception, naming the failed call.
        throw;
    }
    return terminal;
}

}  // namespace basics
