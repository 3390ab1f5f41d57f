#pragma once
// Waiting for a device in the kernel, with a deadline, for reads and writes alike.
//
// The wait is one ppoll(); with a wait hook set (wait_hook.h) the same ppoll also watches what
// the hook names, and the hook runs only when that has something or falls due. A signal that
// interrupts the wait does not shorten it: the wait goes on for the time that remains, unless
// the wait listens for the program's stop notice (stop_notice.h) and the signal raised it.

#include <chrono>
#include <optional>

namespace comm {

using Clock = std::chrono::steady_clock;

struct WaitResult {
    enum class Outcome { kReady, kTimedOut, kFailed, kStopped };
    Outcome outcome = Outcome::kTimedOut;
    short revents = 0;  // what poll reported when ready, hang-ups included
    int error = 0;      // errno when failed
};

// Waits until fd reports one of events (or a hang-up or error), or the deadline passes.
// No deadline means no limit.
//
// Whether a raised stop notice ends the wait (kStopped), even one raised before it began.
enum class OnStop { kWaitOn, kReturn };
WaitResult WaitForDevice(int fd, short events, std::optional<Clock::time_point> deadline,
                         OnStop onStop = OnStop::kWaitOn);

}  // namespace comm
