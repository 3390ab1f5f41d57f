/*
 * The constructor opens two pipes and forks. The child closes what it inherited, names itself,
 * opens the device, writes the output, reports 'y' or 'n' on the ready pipe, and then blocks on
 * the release pipe. The parent closes the child's ends, waits for that one status byte, and keeps
 * the release pipe's write end. Stop closes that end, which gives the child end of file, and then
 * reaps the child.
 */
#include "tests/support/holding_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace test_support {
namespace {

// The child closes descriptors 3 to 1023, apart from its two pipe ends; 0, 1 and 2 stay open.
constexpr int kHighestInheritedFd = 1024;

// Runs in the child of a fork: only calls that are safe there.
[[noreturn]] void HoldDevice(const std::string& device, const std::string& command,
                             std::string_view output, int ready, int release) {
    for (int fd = 3; fd < kHighestInheritedFd; ++fd) {
        if (fd != ready && fd != release) ::close(fd);
    }
    ::prctl(PR_SET_NAME, command.c_str(), 0, 0, 0);
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    char status = held >= 0 ? 'y' : 'n';
    if (held >= 0 && !output.empty() &&
        ::write(held, output.data(), output.size()) != static_cast<ssize_t>(output.size())) {
        status = 'n';
    }
    if (::write(ready, &status, 1) != 1) ::_exit(1);
    char ignored = 0;
    while (::read(release, &ignored, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

}  // namespace

HoldingProcess::HoldingProcess(const std::string& device, const std::string& command,
                               std::string_view output) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    pid_ = ::fork();
    if (pid_ == 0) HoldDevice(device, command, output, ready[1], release[0]);
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char status = 0;
    // The parent closed its copy of the write end, so a child that exits without writing makes
    // this read return 0 rather than block. A failed fork (-1) skips the read altogether.
    const bool started = pid_ > 0 && ::read(ready[0], &status, 1) == 1 && status == 'y';
    ::close(ready[0]);
    if (!started) {
        Stop();
        throw std::system_error(ENODEV, std::generic_category(), "holding process for " + device);
    }
}

HoldingProcess::~HoldingProcess() {
    Stop();
}

void HoldingProcess::Stop() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

}  // namespace test_support
