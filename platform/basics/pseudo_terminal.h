#pragma once
// Pseudo-terminals as stand-ins for serial lines: the slave is the port a program opens, the
// master is the device at the far end (the simulated timer, or a test driving the line).

#include <termios.h>

#include <optional>
#include <string>

namespace basics {

// Puts an open terminal into raw mode: bytes pass unchanged, with no echo, no line editing and
// no signals, and the receiver stays on. On Linux a pseudo-terminal has one set of settings,
// so this acts on both ends. Throws std::system_error naming the call that failed.
void MakeRaw(int fd, std::optional<speed_t> speed = std::nullopt);

struct PseudoTerminal {
    int master = -1;  // non-blocking
    int slave = -1;
    std::string devicePath;  // the slave's, e.g. /dev/pts/4
};

// A new pseudo-terminal in raw mode (at `speed`, when given), both ends closed on exec. The
// caller closes both descriptors. Throws std::system_error naming the call that failed,
// having closed whatever it opened.
PseudoTerminal OpenRawPseudoTerminal(std::optional<speed_t> speed = std::nullopt);

}  // namespace basics
