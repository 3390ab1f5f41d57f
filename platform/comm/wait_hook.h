#pragma once
// A way for whoever owns a thread (the window's, say) to keep doing its own light work while
// a serial call on that thread waits in the kernel. The serial layer knows nothing about who
// listens.

#include <functional>

namespace platform::comm {

// While a ScopedWaitHook lives, ReadFile and WriteFile on the thread that made it call the
// hook about every 40 ms that the thread spends waiting, also when each byte arrives before
// 40 ms have passed. Waits on other threads never call it: each thread has its own hook. A
// newer hook on the same thread stands in for the older one until the newer one ends; make
// and end them in nested scopes on that thread.
class ScopedWaitHook {
  public:
    explicit ScopedWaitHook(std::function<void()> hook);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook&) = delete;
    ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

  private:
    std::function<void()> hook_;
    const std::function<void()>* previous_;
    const std::function<void()>** slot_;  // the making thread's current hook
};

}  // namespace platform::comm
