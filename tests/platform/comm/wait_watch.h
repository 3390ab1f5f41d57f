#pragma once
// Lets a test act when a serial call on its thread has found nothing to do and goes to sleep
// in the kernel, rather than guessing how long that takes. The wait hook is asked what to
// watch before every sleep; this one names nothing of its own, so the call waits for the
// device alone, as without it, and only the count of sleeps is taken.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/comm/wait_hook.h"

namespace comm_test {

// A number that only grows, which another thread can wait on. Once ended, waits give up.
class Progress {
  public:
    void Add() {
        const std::lock_guard lock(mutex_);
        ++value_;
        changed_.notify_all();
    }
    int Value() const {
        const std::lock_guard lock(mutex_);
        return value_;
    }
    // Nobody will move it further: every waiter gives up.
    void End() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }
    // True once the number is at least `value`; false when ended or after `limit` first.
    bool WaitFor(int value, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return value_ >= value || ended_; });
        return value_ >= value;
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int value_ = 0;
    bool ended_ = false;
};

// Made on the thread whose serial calls it watches; lives no longer than that thread's scope.
class WaitWatch {
  public:
    WaitWatch()
        : hook_({[this] {
                     sleeps_.Add();
                     return comm::WaitInterest{};
                 },
                 [] {}}) {}

    // Waits until the n-th sleep of the watched thread has begun; false if the watched calls
    // ended (Done) first.
    bool AwaitSleep(int n = 1) const { return sleeps_.WaitFor(n); }
    int Sleeps() const { return sleeps_.Value(); }
    // The watched calls are over: whoever still waits for a sleep stops waiting.
    void Done() { sleeps_.End(); }

  private:
    Progress sleeps_;
    comm::ScopedWaitHook hook_;
};

}  // namespace comm_test
