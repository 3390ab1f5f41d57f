#pragma once
// A way for whoever owns a thread (the window's, say) to keep doing its own light work while
// a serial call on that thread waits in the kernel. The serial layer knows nothing about who
// listens.
//
// The thread sleeps in one poll on the device and on the descriptors the owner names, until
// one of them has something or the owner's own work falls due: a waiting thread with nothing
// to do is not woken at all.

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace comm {

// What the owner waits for besides the device, asked afresh before each sleep.
struct WaitInterest {
    std::vector<pollfd> fds;
    // Run at the latest after this long (zero: at once); none: only when a descriptor is ready.
    std::optional<std::chrono::milliseconds> due;
};

struct WaitHook {
    std::function<WaitInterest()> interest;
    // Called on the waiting thread when a descriptor of the interest is ready or it is due.
    std::function<void()> run;
};

// While a ScopedWaitHook lives, ReadFile and WriteFile on the thread that made it wait for the
// hook's interest as well as for the device. Waits on other threads never see it: each thread
// has its own hook. A newer hook on the same thread stands in for the older one until the
// newer one ends; make and end them in nested scopes on that thread. An empty hook (either
// part missing) lets the thread wait for the device alone.
class ScopedWaitHook {
  public:
    explicit ScopedWaitHook(WaitHook hook);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook&) = delete;
    ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

  private:
    WaitHook hook_;
    const WaitHook* previous_;
    const WaitHook** slot_;  // the making thread's current hook
};

}  // namespace comm
