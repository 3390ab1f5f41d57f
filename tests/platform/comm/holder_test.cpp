// A port another program is using stays with that program: it is busy, its bytes are left
// alone, and its holder can be named. The far end of a line and marks made by others are
// told apart from what this layer did itself.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/comm/device_holders.h"
#include "platform/comm/port_opening.h"
#include "platform/comm/system_roots.h"
#include "tests/platform/comm/comm_fixture.h"
#include "tests/support/holding_process.h"

namespace comm_test {
namespace {

namespace fs = std::filesystem;
using comm::DeviceHolder;
using comm::SystemRoots;
using test_support::HoldingProcess;

// What is waiting to be read on the slave end, within the limit.
std::string ReadSlave(int fd, std::chrono::milliseconds limit) {
    std::string got;
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, static_cast<int>(limit.count())) > 0) {
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
        limit = std::chrono::milliseconds(50);
    }
    return got;
}

TEST_F(CommTest, PortAnotherProgramHoldsIsBusyAndItsBytesStay) {
    line.Send("unread input\n");
    {
        HoldingProcess logger(line.SlavePath(), "line-logger", "unsent output");
        EXPECT_FALSE(OpenPort(kLineName).valid());
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

        const comm::PortOpening opening = comm::OpenPortDevice(kLineName, 0);
        EXPECT_EQ(opening.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        ASSERT_TRUE(opening.holder.has_value());
        EXPECT_EQ(opening.holder->pid, logger.Pid());
        EXPECT_EQ(opening.holder->command, "line-logger");
    }
    // Neither direction was flushed.
    EXPECT_EQ(line.Receive(13, 1s), "unsent output");
    EXPECT_EQ(ReadSlave(line.SlaveFd(), 1s), "unread input\n");
    // Once the holder is gone the port is free.
    EXPECT_TRUE(OpenPort(kLineName).valid()) << "error " << GetLastError();
}

TEST_F(CommTest, ProcessAtTheFarEndOfTheLineIsNoRival) {
    // This process holds the master, as a simulator does, and keeps a slave descriptor to
    // keep the line up: the device side of the line, not another user of the port.
    const auto device = comm::SeekDevice(line.SlavePath());
    ASSERT_TRUE(device.has_value());
    const pid_t far_end = ::fork();
    if (far_end == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(far_end, 0);
    EXPECT_TRUE(comm::OtherHolders(*device, comm::CurrentSystemRoots()).empty());
    EXPECT_TRUE(OpenPort(kLineName).valid()) << "error " << GetLastError();
    ::kill(far_end, SIGKILL);
    ::waitpid(far_end, nullptr, 0);
}

// The far end is known by the terminal number its master descriptor names, the first
// terminal a machine hands out (number 0) included. A fake process table holds one process
// with the master multiplexer open.
TEST(FarEndTest, MasterDescriptorNamesItsTerminalWhateverItsNumber) {
    test_support::ScopedConfigHome home;
    SystemRoots roots;
    roots.proc = home.Path() / "proc";
    const fs::path process = roots.proc / "4242";
    fs::create_directories(process / "fd");
    fs::create_directories(process / "fdinfo");
    std::ofstream(process / "comm") << "zelvora-sim\n";
    fs::create_symlink("/usr/bin/zelvora-sim", process / "exe");
    fs::create_symlink("/dev/ptmx", process / "fd" / "3");
    constexpr unsigned kPtySlaveMajor = 136;
    const auto slave = [](unsigned index) {
        return comm::SoughtDevice{{makedev(kPtySlaveMajor, index), 0},
                                  "/dev/pts/" + std::to_string(index)};
    };
    for (unsigned index : {0U, 1U, 7U}) {
        std::ofstream(process / "fdinfo" / "3")
            << "pos:\t0\nflags:\t02\nmnt_id:\t25\ntty-index:\t" << index << "\n";
        EXPECT_TRUE(comm::OpenElsewhere(slave(index), roots)) << index;
        EXPECT_FALSE(comm::OpenElsewhere(slave(index + 1), roots)) << index;
    }
}

bool MarkedExclusive(int fd) {
    int marked = 0;
    return ::ioctl(fd, TIOCGEXCL, &marked) == 0 && marked != 0;
}

// A pseudo-terminal keeps an exclusive mark for as long as its far end is open, also after
// whoever set it is gone, so a mark there tells nothing of a live holder.
TEST_F(CommTest, MarkOnAPseudoTerminalOutlivesItsMakerSoNoneIsLeftAndNoneHoldsOff) {
    const pid_t marker = ::fork();
    if (marker == 0) {
        ::_exit(::ioctl(line.SlaveFd(), TIOCEXCL) == 0 ? 0 : 1);
    }
    ASSERT_GT(marker, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(marker, &status, 0), marker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(MarkedExclusive(line.SlaveFd())) << "the mark went with its maker";

    if (::geteuid() == 0) {
        // Only root gets past the kernel's check; the lock, not the mark, says who holds it.
        Port port = OpenPort(kLineName);
        EXPECT_TRUE(port.valid()) << "error " << GetLastError();
    }
    ASSERT_EQ(::ioctl(line.SlaveFd(), TIOCNXCL), 0);
    {
        Port port = OpenPort(kLineName);
        ASSERT_TRUE(port.valid()) << "error " << GetLastError();
        EXPECT_FALSE(MarkedExclusive(line.SlaveFd()))
            << "a mark of ours would outlive us if we were killed";
        EXPECT_FALSE(OpenPort(kLineName).valid());
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
}

TEST_F(CommTest, LineSettingsAreAsFoundAfterTheConnection) {
    MakeLineCooked();
    termios before{};
    ASSERT_EQ(::tcgetattr(line.SlaveFd(), &before), 0);
    {
        Port port = OpenLine();
        termios during{};
        ASSERT_EQ(::tcgetattr(line.SlaveFd(), &during), 0);
        ASSERT_NE(during.c_lflag, before.c_lflag) << "the connection did not change the line";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(port.get(), "V", 1, &written, nullptr));
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(line.SlaveFd(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetispeed(&after), ::cfgetispeed(&before));
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << i;
}

// A fake lock folder and process table, for lock files naming processes of every kind.
class LockFileTest : public ::testing::Test {
  protected:
    LockFileTest() {
        roots_.proc = home_.Path() / "proc";
        roots_.locks = {home_.Path() / "run-lock", home_.Path() / "var-lock"};
        for (const auto& dir : roots_.locks) fs::create_directories(dir);
        fs::create_directories(roots_.proc / "4242");
        std::ofstream(roots_.proc / "4242" / "comm") << "serial-logger\n";
    }
    void Lock(const fs::path& folder, const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
    }
    std::optional<DeviceHolder> Holder(const std::string& device) {
        return comm::LockFileHolder(device, roots_);
    }

    test_support::ScopedConfigHome home_;
    SystemRoots roots_;
};

TEST_F(LockFileTest, NamesTheLiveProcessOfALockForTheDevice) {
    Lock(roots_.locks[1], "LCK..ttyUSB0", "      4242\n");
    const auto holder = Holder("/dev/ttyUSB0");
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, 4242);
    EXPECT_EQ(holder->command, "serial-logger");
    EXPECT_FALSE(Holder("/dev/ttyUSB1").has_value());

    Lock(roots_.locks[0], "LCK..pts_3", "4242\n");
    EXPECT_TRUE(Holder("/dev/pts/3").has_value());
}

TEST_F(LockFileTest, StaleOrUnreadableLocksNameNobody) {
    Lock(roots_.locks[0], "LCK..ttyUSB0", "      4243\n");  // that process is gone
    Lock(roots_.locks[0], "LCK..ttyUSB1", "garbage\n");
    Lock(roots_.locks[0], "LCK..ttyUSB2", "");
    Lock(roots_.locks[0], "LCK..ttyUSB3", "42x\n");
    for (const char* device : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"})
        EXPECT_FALSE(Holder(device).has_value()) << device;
}

// A run whose look through the descriptors came before the other run opened the port finds
// the port locked: the kernel's own table of locks names the holder, so that the run reports
// it instead of opening the port again while it is held.
TEST_F(CommTest, TheKernelsLockTableNamesWhoLockedThePort) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t locker = ::fork();
    if (locker == 0) {
        const int fd = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        const char sign = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'l' : 'x';
        if (::write(ready[1], &sign, 1) == 1) ::pause();
        ::_exit(0);
    }
    ASSERT_GT(locker, 0);
    ::close(ready[1]);
    char sign = 0;
    ASSERT_EQ(::read(ready[0], &sign, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(sign, 'l');
    struct stat node {};
    ASSERT_EQ(::stat(line.SlavePath().c_str(), &node), 0);
    const auto holder = comm::AdvisoryLockHolder(node, comm::CurrentSystemRoots());
    ::kill(locker, SIGKILL);
    ::waitpid(locker, nullptr, 0);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, locker);
    // Once the holder is gone, its lock went with it.
    EXPECT_FALSE(comm::AdvisoryLockHolder(node, comm::CurrentSystemRoots()).has_value());
}

// Lines of the lock table that name nobody for the node: a waiter, another file, another file
// system, a process that is gone or outside this process's view (pid 0 or -1).
TEST_F(LockFileTest, TheLockTableNamesOnlyALiveHolderOfTheSameNode) {
    struct stat node {};
    node.st_dev = makedev(0, 0x19);
    node.st_ino = 3;
    const auto holderIn = [&](const std::string& table) {
        std::ofstream(roots_.proc / "locks") << table;
        return comm::AdvisoryLockHolder(node, roots_);
    };
    const auto named = holderIn("1: FLOCK  ADVISORY  WRITE 4242 00:19:3 0 EOF\n");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->pid, 4242);
    EXPECT_EQ(named->command, "serial-logger");
    for (const char* table : {
             "1: -> FLOCK  ADVISORY  WRITE 4242 00:19:3 0 EOF\n",
             "1: FLOCK  ADVISORY  WRITE 4242 00:19:4 0 EOF\n",
             "1: FLOCK  ADVISORY  WRITE 4242 00:1a:3 0 EOF\n",
             "1: FLOCK  ADVISORY  WRITE 4243 00:19:3 0 EOF\n",
             "1: FLOCK  ADVISORY  WRITE 0 00:19:3 0 EOF\n",
             "1: FLOCK  ADVISORY  WRITE -1 00:19:3 0 EOF\n",
             "garbage\n",
         }) {
        EXPECT_FALSE(holderIn(table).has_value()) << table;
    }
}

}  // namespace
}  // namespace comm_test
