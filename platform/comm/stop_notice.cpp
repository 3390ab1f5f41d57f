#include "platform/comm/stop_notice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace comm {
namespace {

// Read by signal handlers: plain lock-free values set once, before any handler runs.
volatile sig_atomic_t noticeFd = -1;
volatile sig_atomic_t raised = 0;

}  // namespace

void PrepareStopNotice() {
    if (noticeFd >= 0) return;
    // Never read: once written it stays readable, so every wait from then on sees it.
    noticeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void RaiseStopNotice() {
    raised = 1;
    const int fd = noticeFd;
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // A full counter (it never is) leaves the descriptor readable all the same.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

bool StopNoticeRaised() {
    return raised != 0;
}

int StopNoticeDescriptor() {
    return noticeFd;
}

}  // namespace comm
