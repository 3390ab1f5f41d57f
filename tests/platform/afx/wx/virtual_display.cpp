/*
 * Starts a private Xvfb server in the constructor and stops it in the destructor. The constructor
 * passes the server the write end of a pipe through -displayfd and sends its output to /dev/null.
 * It then reads the display number from the read end one byte at a time, stopping at a newline, at
 * end of file, or after 30 seconds with nothing to read. On success name_ becomes ":N"; on any
 * failure name_ stays empty and problem_ holds the reason. The destructor signals and reaps the
 * server only when a positive pid was recorded.
 */
#include "tests/platform/afx/wx/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace afx_wx_test {
namespace {

// The bound applies to each poll, that is to each byte of the display number, not to the read as a
// whole.
constexpr int kStartBoundMs = 30000;  // a loaded machine can take seconds

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        problem_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // The descriptor's number as text for -displayfd; pipe() does not set close-on-exec, so the
    // server inherits this end under the same number.
    const std::string fd = std::to_string(pipe_fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                          "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    // The server's messages go to /dev/null so they do not mix with the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that the read loop sees end of file once the
    // server's copy is closed, instead of waiting out the bound.
    close(pipe_fds[1]);
    if (spawned != 0) {
        // Reset so that the destructor does not signal whatever value the failed call left in
        // server_.
        server_ = -1;
        // posix_spawnp returns the error number itself rather than setting errno.
        problem_ = std::string("cannot start Xvfb: ") + std::strerror(spawned);
        close(pipe_fds[0]);
        return;
    }
    // The server writes its display number and a newline once it accepts connections.
    std::string number;
    pollfd ready{pipe_fds[0], POLLIN, 0};
    char c = 0;
    // The loop ends on a timeout, a poll or read failure, end of file, or the newline. For
    // example, "99\n" leaves number as "99".
    while (poll(&ready, 1, kStartBoundMs) == 1 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipe_fds[0]);
    // A partial number read before a timeout still counts; only no digits at all is a failure. The
    // server may still be running here, and the destructor stops it.
    if (number.empty()) {
        problem_ = "Xvfb did not report a display";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    // A value of -1 means no server was started.
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status = 0;
    // The wait is retried only when a signal interrupts it; the wait reaps the stopped server.
    while (waitpid(server_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace afx_wx_test
