// Which names lead to a port that is there, decided without opening anything: the sysfs
// rule for built-in UART slots, checked against a fake sysfs tree that describes the test's
// pseudo-terminals as the devices of a machine with such ports.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/comm/device_checks.h"
#include "platform/comm/system_roots.h"
#include "tests/platform/comm/comm_fixture.h"

namespace comm_test {
namespace {

namespace fs = std::filesystem;
using comm::SystemRoots;

// Points the serial calls at a sysfs tree of the test's own while it lives.
class FakeSysfs {
  public:
    explicit FakeSysfs(fs::path root) : root_(std::move(root)) {
        fs::create_directories(root_ / "dev" / "char");
        SystemRoots roots;
        roots.sys = root_;
        previous_ = comm::UseSystemRoots(roots);
    }
    ~FakeSysfs() { comm::UseSystemRoots(previous_); }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    // Says that the character device behind `node` is the kernel's `name`, with the serial
    // core's `type` attribute when one is given, as /sys/dev/char/M:m -> .../tty/<name>.
    void Describe(const std::string& node, const std::string& name,
                  std::optional<int> type) const {
        struct stat info {};
        ASSERT_EQ(::stat(node.c_str(), &info), 0) << node;
        const fs::path device = root_ / "devices" / "platform" / "tty" / name;
        fs::create_directories(device);
        if (type) {
            std::ofstream(device / "type") << *type << '\n';
        }
        fs::create_symlink(device, root_ / "dev" / "char" /
                                       (std::to_string(major(info.st_rdev)) + ":" +
                                        std::to_string(minor(info.st_rdev))));
    }

    // What /sys/class/tty/console/active says: the terminals the kernel writes its messages to.
    void Consoles(const std::string& names) const {
        fs::create_directories(root_ / "class" / "tty" / "console");
        std::ofstream(root_ / "class" / "tty" / "console" / "active") << names << '\n';
    }

  private:
    fs::path root_;
    SystemRoots previous_;
};

struct SlotCase {
    const char* label;
    const char* kernel_name;  // nullptr: sysfs does not list the device (a pseudo-terminal)
    std::optional<int> type;  // the serial core's UART type; nothing: no attribute
    bool present;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
    *os << c.label;
}

class PresenceTest : public CommTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(PresenceTest, FollowsWhatTheKernelReportsForTheDevice) {
    FakeSysfs sysfs(home.Path() / "sys");
    if (GetParam().kernel_name != nullptr) {
        sysfs.Describe(line.SlavePath(), GetParam().kernel_name, GetParam().type);
    }
    char target[256] = {};
    const DWORD length = QueryDosDeviceA(kLineName, target, sizeof(target));
    if (GetParam().present) {
        const std::string device = fs::canonical(line.SlavePath()).string();
        EXPECT_EQ(length, device.size() + 2);
        EXPECT_EQ(std::string(target), device);
        EXPECT_EQ(target[device.size() + 1], '\0');
    } else {
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PresenceTest,
    ::testing::Values(SlotCase{"ttyS_unknown_type", "ttyS3", 0, false},
                      SlotCase{"ttyS_16550A", "ttyS3", 4, true},
                      SlotCase{"ttyS_without_type", "ttyS5", std::nullopt, false},
                      SlotCase{"ttyAMA_unknown_type", "ttyAMA0", 0, false},
                      SlotCase{"ttyAMA_pl011", "ttyAMA0", 108, true},
                      SlotCase{"ttyUSB", "ttyUSB0", std::nullopt, true},
                      SlotCase{"ttyACM", "ttyACM2", std::nullopt, true},
                      // a USB adapter's name merely starting like a UART's is no UART slot
                      SlotCase{"ttyS_lookalike", "ttySx0", 0, true},
                      SlotCase{"pseudo_terminal", nullptr, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.label); });

struct ConsoleCase {
    const char* label;
    const char* kernel_name;  // what sysfs calls the test's line
    const char* consoles;     // /sys/class/tty/console/active
    bool console;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.label;
}

class ConsoleTest : public CommTest, public ::testing::WithParamInterface<ConsoleCase> {};

// The kernel's console is neither listed nor opened: not one byte reaches it.
TEST_P(ConsoleTest, SystemConsoleIsNoPort) {
    FakeSysfs sysfs(home.Path() / "sys");
    sysfs.Describe(line.SlavePath(), GetParam().kernel_name, 4);
    sysfs.Consoles(GetParam().consoles);
    char target[256] = {};
    const bool listed = QueryDosDeviceA(kLineName, target, sizeof(target)) != 0;
    Port port = OpenPort(kLineName);
    const DWORD error = GetLastError();
    EXPECT_EQ(listed, !GetParam().console);
    EXPECT_EQ(port.valid(), !GetParam().console);
    if (GetParam().console) {
        EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleTest,
    ::testing::Values(ConsoleCase{"serial_console", "ttyS0", "ttyS0", true},
                      ConsoleCase{"one_of_two_consoles", "ttyS0", "tty0 ttyS0", true},
                      ConsoleCase{"board_uart_console", "ttyAMA0", "ttyAMA0", true},
                      ConsoleCase{"virtual_console_in_front", "tty3", "tty0", true},
                      ConsoleCase{"other_port_is_the_console", "ttyS1", "tty0 ttyS0", false},
                      ConsoleCase{"adapter_named_like_a_console", "ttyS01", "ttyS0", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SystemConsole, DevConsoleIsTheConsoleWhateverSysfsSays) {
    EXPECT_TRUE(comm::IsSystemConsole(makedev(5, 1), SystemRoots{"/nonexistent"}));
}

TEST_F(CommTest, NamesLeadingNowhereOrToOtherThingsAreNotThere) {
    FakeSysfs sysfs(home.Path() / "sys");
    { std::ofstream(home.Path() / "notes.txt") << "a file"; }
    home.MapPort("COM41", home.Path() / "unplugged-adapter");
    home.MapPort("COM42", home.Path() / "notes.txt");
    home.MapPort("COM43", home.Path());
    char target[256] = {};
    for (const char* name : {"COM41", "COM42", "COM43", "COM3", "COM129", "/dev/ttyUSB-none"}) {
        EXPECT_EQ(QueryDosDeviceA(name, target, sizeof(target)), 0u) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

TEST_F(CommTest, AnswerThatDoesNotFitIsRefused) {
    const std::string device = fs::canonical(line.SlavePath()).string();
    std::vector<char> target(device.size() + 1, 'x');  // one short of the second NUL
    EXPECT_EQ(QueryDosDeviceA(kLineName, target.data(), static_cast<DWORD>(target.size())), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(QueryDosDeviceA(nullptr, target.data(), static_cast<DWORD>(target.size())), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace comm_test
