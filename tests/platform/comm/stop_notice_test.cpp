// The stop notice raised from a signal handler, as the command line raises it, ends a read
// that waits for the timer; the release still goes out. The notice cannot be taken back, so
// each case runs in a child process of its own.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/comm/stop_notice.h"
#include "tests/platform/comm/comm_fixture.h"
#include "tests/platform/comm/wait_watch.h"

namespace comm_test {
namespace {

std::string ReadSome(HANDLE port, DWORD count) {
    std::string buffer(count, '\0');
    DWORD got = 0;
    if (!ReadFile(port, buffer.data(), count, &got, nullptr)) return "(failed)";
    buffer.resize(got);
    return "[" + buffer + "]";
}

class StopNoticeTest : public CommTest {
  protected:
    // Run in the child: says on stderr what each read brought and whether the release went
    // out, for the parent to compare.
    void StoppedConversation();
};

void StopNoticeTest::StoppedConversation() {
    comm::PrepareStopNotice();
    struct sigaction action {};
    action.sa_handler = [](int) { comm::RaiseStopNotice(); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);

    // No time limit at all: only the stop can end this read before its two bytes come.
    Port port = OpenLine(Timeouts(0, 0, 0));
    WaitWatch watch;
    const pthread_t reader = ::pthread_self();
    std::thread timer([&] {
        // A byte of the reply, then the stop while the read waits for the next.
        if (watch.AwaitSleep(1)) line.Send("a");
        if (watch.AwaitSleep(2)) ::pthread_kill(reader, SIGTERM);
    });
    const std::string first = ReadSome(port.get(), 2);
    watch.Done();
    timer.join();
    // Every later read returns at once with what is there.
    const std::string second = ReadSome(port.get(), 1);
    DWORD written = 0;
    const bool released = WriteFile(port.get(), "X", 1, &written, nullptr) && written == 1;
    const std::string heard = line.Receive(1, std::chrono::seconds(5));
    std::fprintf(stderr, "read %s, then %s; %s written, %s heard\n", first.c_str(),
                 second.c_str(), released ? "X" : "nothing", heard.c_str());
    std::fflush(stderr);
    ::_exit(0);
}

TEST_F(StopNoticeTest, OneRaisedByASignalEndsAReadWithoutATimeLimitAndTheReleaseStillGoesOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StoppedConversation(), testing::ExitedWithCode(0),
                "read \\[a\\], then \\[\\]; X written, X heard");
}

}  // namespace
}  // namespace comm_test
