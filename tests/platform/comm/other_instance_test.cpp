// Containers number their pseudo-terminals from 0 each, so a shell in another container may
// sit on a /dev/pts/3 carrying the same device number as our /dev/pts/3. That terminal is
// neither a rival holder of our line nor anybody's own terminal here.

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/comm/device_holders.h"
#include "platform/comm/port_opening.h"
#include "platform/comm/device_node.h"
#include "tests/platform/comm/comm_fixture.h"

namespace comm_test {
namespace {

namespace fs = std::filesystem;

// Exit statuses of the child beyond its body's own.
constexpr int kNoInstance = 77;

// In a child with a mount namespace and a devpts instance of its own, takes that instance's
// pseudo-terminal `index` as controlling terminal and standard input, as a container's shell
// has it, then runs `body`, whose result is the child's exit status. Of the parent's
// descriptors only `keep` stays open: the child must not hold our line itself.
pid_t StartInOtherInstance(const fs::path& mountPoint, int index, int keep,
                           const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        if (fd != keep) ::close(fd);
    }
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("devpts", mountPoint.c_str(), "devpts", 0, "newinstance,ptmxmode=0666") != 0) {
        ::_exit(kNoInstance);
    }
    // Masters are numbered in order; the ones below `index` stay open so that none is reused.
    const std::string multiplexer = (mountPoint / "ptmx").string();
    int master = -1;
    for (int number = -1; number < index;) {
        master = ::open(multiplexer.c_str(), O_RDWR | O_NOCTTY);
        if (master < 0 || ::ioctl(master, TIOCGPTN, &number) != 0 || number > index) {
            ::_exit(kNoInstance);
        }
    }
    int unlock = 0;
    ::ioctl(master, TIOCSPTLCK, &unlock);
    ::setsid();
    const int slave = ::open((mountPoint / std::to_string(index)).c_str(), O_RDWR);
    if (slave < 0 || ::dup2(slave, STDIN_FILENO) < 0) {
        ::_exit(kNoInstance);
    }
    ::_exit(body());
}

int WaitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OtherInstanceTest : public CommTest {
  protected:
    void SetUp() override {
        CommTest::SetUp();
        const std::string path = line.SlavePath();
        index_ = std::atoi(path.substr(path.rfind('/') + 1).c_str());
        mountPoint_ = home.Path() / "other-devpts";
        fs::create_directories(mountPoint_);
    }

    int index_ = 0;
    fs::path mountPoint_;
};

TEST_F(OtherInstanceTest, ItsTerminalWithOurNumberHoldsNothingOfOurs) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Mounted where a container has it, the other instance's nodes are /dev/pts/<n> too.
    const pid_t shell = StartInOtherInstance("/dev/pts", index_, ready[1], [&] {
        const char sign = 'r';
        if (::write(ready[1], &sign, 1) == 1) ::pause();
        return 1;
    });
    ASSERT_GT(shell, 0);
    ::close(ready[1]);
    char sign = 0;
    if (::read(ready[0], &sign, 1) != 1) {
        ::close(ready[0]);
        const int status = WaitFor(shell);
        if (status == kNoInstance) GTEST_SKIP() << "no mount namespace or devpts instance here";
        FAIL() << "the other instance's shell ended with " << status;
    }
    const auto ours = comm::SeekDevice(line.SlavePath());
    ASSERT_TRUE(ours.has_value());
    EXPECT_TRUE(comm::OtherHolders(*ours, comm::CurrentSystemRoots()).empty());
    const comm::PortOpening opening = comm::OpenPortDevice(kLineName, 0);
    EXPECT_TRUE(opening.Opened()) << "error " << opening.error;
    EXPECT_FALSE(opening.holder.has_value());
    if (opening.Opened()) CloseHandle(opening.handle);

    ::kill(shell, SIGKILL);
    WaitFor(shell);
    ::close(ready[0]);
}

TEST_F(OtherInstanceTest, OurLineIsNotTheTerminalOfAShellOnTheOtherInstance) {
    // The child's controlling terminal and standard input carry our line's device number; the
    // other instance is mounted aside, so that the child still reaches our line by its name.
    const pid_t shell = StartInOtherInstance(mountPoint_, index_, -1, [] {
        Port port = OpenPort(kLineName);
        return port.valid() ? 0 : 10 + static_cast<int>(GetLastError() % 100);
    });
    ASSERT_GT(shell, 0);
    const int status = WaitFor(shell);
    if (status == kNoInstance) GTEST_SKIP() << "no mount namespace or devpts instance here";
    EXPECT_EQ(status, 0) << "the open failed with error " << status - 10;
}

}  // namespace
}  // namespace comm_test
