#include "platform/comm/kernel_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/comm/stop_notice.h"
#include "platform/comm/wait_hook.h"

namespace comm {
namespace {

thread_local const WaitHook* current_hook = nullptr;

// A hook that itself waits on a port (a toolkit handling a click that talks to the timer)
// must not re-enter itself: nested waits on the same thread run without it.
thread_local bool insideHook = false;

const WaitHook* HookForThisWait() {
    return insideHook ? nullptr : current_hook;
}

void RunHook(const WaitHook& hook) {
    struct Reset {
        ~Reset() { insideHook = false; }
    } reset;
    insideHook = true;
    hook.run();
}

timespec ToTimespec(Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// The hook's entries follow the device's and the stop notice's.
bool AnyHookEntryReady(const std::vector<pollfd>& entries) {
    return std::any_of(entries.begin() + 2, entries.end(),
                       [](const pollfd& entry) { return entry.revents != 0; });
}

}  // namespace

ScopedWaitHook::ScopedWaitHook(WaitHook hook)
    : hook_(std::move(hook)), previous_(current_hook), slot_(&current_hook) {
    current_hook = hook_.interest && hook_.run ? &hook_ : nullptr;
}

ScopedWaitHook::~ScopedWaitHook() {
    *slot_ = previous_;
}

WaitResult WaitForDevice(int fd, short events, std::optional<Clock::time_point> deadline,
                         OnStop onStop) {
    const bool listens = onStop == OnStop::kReturn;
    std::vector<pollfd> entries;
    for (;;) {
        // Checked before each sleep too: a notice raised without its descriptor (or while a
        // hook ran) is heard all the same.
        if (listens && StopNoticeRaised()) return {WaitResult::Outcome::kStopped, 0, 0};
        const auto now = Clock::now();
        // Past the deadline the device gets one last look, without the hook, so a hook that
        // always has work cannot stretch the wait.
        const bool overdue = deadline && now >= *deadline;
        const WaitHook* hook = overdue ? nullptr : HookForThisWait();
        entries.assign(1, pollfd{fd, events, 0});
        // A negative descriptor is left out by the kernel: a wait that does not listen has none.
        entries.push_back(pollfd{listens ? StopNoticeDescriptor() : -1, POLLIN, 0});
        std::optional<Clock::time_point> hookDue;
        if (hook) {
            WaitInterest interest = hook->interest();
            entries.insert(entries.end(), interest.fds.begin(), interest.fds.end());
            if (interest.due) {
                hookDue = now + *interest.due;
            }
        }
        std::optional<Clock::time_point> wakeAt = deadline;
        if (hookDue && (!wakeAt || *hookDue < *wakeAt)) {
            wakeAt = hookDue;
        }
        timespec timeout{};
        if (wakeAt) {
            timeout = ToTimespec(std::max(Clock::duration::zero(), *wakeAt - now));
        }
        for (pollfd& entry : entries) {
            entry.revents = 0;
        }
        const int rc = ppoll(entries.data(), entries.size(), wakeAt ? &timeout : nullptr, nullptr);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;  // a signal alone does not shorten the wait
            }
            return {WaitResult::Outcome::kFailed, 0, errno};
        }
        if (entries[1].revents != 0) return {WaitResult::Outcome::kStopped, 0, 0};
        const bool deviceReady = entries[0].revents != 0;
        if (hook && (AnyHookEntryReady(entries) || (hookDue && Clock::now() >= *hookDue))) {
            RunHook(*hook);
            if (!deviceReady) {
                continue;  // the device is looked at again: bytes may have come meanwhile
            }
        }
        if (deviceReady) {
            return {WaitResult::Outcome::kReady, entries[0].revents, 0};
        }
        // This poll watched the device up to the deadline and nothing else ran since: a last
        // look would only wake the kernel once more for the same answer.
        if (overdue || (deadline && Clock::now() >= *deadline)) {
            return {WaitResult::Outcome::kTimedOut, 0, 0};
        }
    }
}

}  // namespace comm
