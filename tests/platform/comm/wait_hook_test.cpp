// The wait hook: the waiting thread sleeps on the device and the hook's descriptors together,
// runs the hook only when those have something or its time is due, only on the thread that
// made it, never re-entered, and gone once its scope ends.

#include "platform/comm/wait_hook.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/platform/comm/comm_fixture.h"
#include "tests/platform/comm/wait_watch.h"

namespace comm_test {
namespace {

using comm::ScopedWaitHook;
using comm::WaitHook;
using comm::WaitInterest;

// A pipe standing in for a display connection: the hook's descriptor is its read end.
class Doorbell {
  public:
    Doorbell() {
        if (pipe(fds_) != 0) ADD_FAILURE() << "no pipe";
    }
    ~Doorbell() {
        close(fds_[0]);
        close(fds_[1]);
    }
    void Ring() const { EXPECT_EQ(write(fds_[1], "d", 1), 1); }
    // Takes one ring; false when none was there.
    bool Answer() const {
        pollfd entry{fds_[0], POLLIN, 0};
        char c = 0;
        return poll(&entry, 1, 0) == 1 && read(fds_[0], &c, 1) == 1;
    }
    WaitInterest Interest(std::optional<std::chrono::milliseconds> due = std::nullopt) const {
        return {{pollfd{fds_[0], POLLIN, 0}}, due};
    }

  private:
    int fds_[2] = {-1, -1};
};

using WaitHookTest = CommTest;

TEST_F(WaitHookTest, QuietHookLetsTheThreadSleepThroughTheWholeWait) {
    Port port = OpenLine(Timeouts(0, 0, 400));
    Doorbell bell;
    int asked = 0;
    int runs = 0;
    const ScopedWaitHook hook({[&] {
                     ++asked;
                     return bell.Interest();
                 },
                 [&] { ++runs; }});
    BYTE byte = 0;
    DWORD got = 9;
    const auto start = Clock::now();
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(Since(start), 395ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(asked, 1);  // one sleep, no wake-up, then one look past the deadline without it
}

TEST_F(WaitHookTest, RunsOnTheWaitingThreadWhenItsDescriptorHasSomething) {
    Port port = OpenLine(Timeouts(0, 0, 400));
    Doorbell bell;
    Progress sleeps;
    std::vector<std::thread::id> callers;
    const ScopedWaitHook hook({[&] {
                                   sleeps.Add();
                                   return bell.Interest();
                               },
                               [&] {
                                   if (bell.Answer()) callers.push_back(std::this_thread::get_id());
                               }});
    // Each ring comes while the reader sleeps: after the one before was answered.
    std::thread ringer([&] {
        for (int i = 1; i <= 3 && sleeps.WaitFor(i); ++i) bell.Ring();
    });
    BYTE byte = 0;
    DWORD got = 9;
    const auto start = Clock::now();
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    sleeps.End();
    ringer.join();
    EXPECT_EQ(got, 0u);
    EXPECT_GE(Since(start), 395ms);  // running the hook does not shorten the wait
    EXPECT_EQ(callers.size(), 3u);
    for (const auto& id : callers) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(WaitHookTest, RunsWhenItsTimeIsDue) {
    Port port = OpenLine(Timeouts(0, 0, 400));
    Doorbell bell;
    int runs = 0;
    const ScopedWaitHook hook(
        {[&] { return bell.Interest(runs == 0 ? 100ms : 1000ms); }, [&] { ++runs; }});
    BYTE byte = 0;
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(runs, 1);  // after 100 ms; the next was due after the deadline
}

TEST_F(WaitHookTest, WaitSeesBytesThatArriveWhileTheHookRuns) {
    Port port = OpenLine(ProgramTimeouts());
    Doorbell bell;
    bell.Ring();
    int runs = 0;
    const ScopedWaitHook hook({[&] { return bell.Interest(); },
                 [&] {
                     ++runs;
                     bell.Answer();
                     line.Send("K");
                 }});
    BYTE byte = 0;
    DWORD got = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 'K');
    EXPECT_EQ(runs, 1);
    EXPECT_LT(Since(start), 1000ms);  // not at the limit
}

TEST_F(WaitHookTest, WaitInsideTheHookDoesNotCallItAgain) {
    Port port = OpenLine(Timeouts(0, 0, 300));
    Doorbell bell;
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    const ScopedWaitHook hook({[&] { return bell.Interest(calls == 0 ? 0ms : 50ms); },
                 [&] {
                     ++calls;
                     ++depth;
                     deepest = std::max(deepest, depth);
                     if (calls == 1) {
                         // A handler run from the hook that talks to the line itself.
                         bell.Ring();  // would wake a hook that got in
                         BYTE byte = 0;
                         DWORD got = 0;
                         COMMTIMEOUTS shorter = Timeouts(0, 0, 100);
                         SetCommTimeouts(port.get(), &shorter);
                         ReadFile(port.get(), &byte, 1, &got, nullptr);
                         bell.Answer();
                     }
                     --depth;
                 }});
    BYTE byte = 0;
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(calls, 2);  // the outer wait went on running it afterwards
}

TEST_F(WaitHookTest, RunsWhileAWriteWaitsForRoom) {
    Port port = OpenLine();
    COMMTIMEOUTS timeouts = ProgramTimeouts();
    timeouts.WriteTotalTimeoutConstant = 300;
    ASSERT_TRUE(SetCommTimeouts(port.get(), &timeouts));
    Doorbell bell;
    int runs = 0;
    const ScopedWaitHook hook({[&] { return bell.Interest(50ms); }, [&] { ++runs; }});
    const std::string bytes(4 * 1024 * 1024, 'w');
    DWORD written = 0;
    EXPECT_FALSE(
        WriteFile(port.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_GE(runs, 2);
}

TEST_F(WaitHookTest, RunsThroughATrickleOfBytes) {
    // The device wakes every wait; what the hook waits for is still seen to, even when it is
    // there in the same instant as the device's byte.
    Port port = OpenLine(ProgramTimeouts());
    Doorbell bell;
    int answered = 0;
    int reads = 0;
    int sentFor = -1;
    // Each byte is sent as the read that wants it goes to sleep, so no read finds one waiting.
    // With every fifth the bell rings too, once that byte is there: the sleep starts with both.
    const ScopedWaitHook hook({[&] {
                                   if (sentFor < reads) {
                                       sentFor = reads;
                                       line.Send("b");
                                       if (reads % 5 == 0) {
                                           EXPECT_TRUE(line.AwaitArrived(10s));
                                           bell.Ring();
                                       }
                                   }
                                   return bell.Interest();
                               },
                               [&] {
                                   if (bell.Answer()) ++answered;
                               }});
    for (; reads < 20; ++reads) {
        BYTE byte = 0;
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(answered, reads / 5 + 1) << "after byte " << reads;
    }
    EXPECT_EQ(sentFor, 19);
}

TEST_F(WaitHookTest, EndedHookIsNotCalledAndANestedOneStandsInForTheOuter) {
    Port port = OpenLine(Timeouts(0, 0, 200));
    int outer = 0, inner = 0;
    BYTE byte = 0;
    DWORD got = 0;
    const auto every = [](int& count) {
        return WaitHook{[] { return WaitInterest{{}, 20ms}; }, [&count] { ++count; }};
    };
    {
        const ScopedWaitHook outerHook(every(outer));
        {
            const ScopedWaitHook innerHook(every(inner));
            EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
            EXPECT_EQ(outer, 0);
            EXPECT_GE(inner, 3);
        }
        const int innerCalls = inner;
        EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
        EXPECT_GE(outer, 3);
        EXPECT_EQ(inner, innerCalls);
    }
    const int outerCalls = outer;
    EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(outer, outerCalls);
}

TEST_F(WaitHookTest, WaitsOnOtherThreadsDoNotCallIt) {
    std::atomic<int> calls = 0;
    const ScopedWaitHook hook({[] { return WaitInterest{{}, 0ms}; }, [&] { ++calls; }});
    std::thread other([&] {
        Port port = OpenLine(Timeouts(0, 0, 200));
        BYTE byte = 0;
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(port.get(), &byte, 1, &got, nullptr));
    });
    other.join();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace comm_test
