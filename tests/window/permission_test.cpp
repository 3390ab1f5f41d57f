// A port that exists but that this user may not open: the advice says what would let the
// user in, and never names a group that grants nothing. Root opens everything, so the window
// runs in a child process without privileges; the group database is the test's own.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/pty_pair.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

constexpr uid_t kNobody = 65534;

struct PermissionCase {
    const char* name;
    mode_t mode;
    bool nobodyListedInGroup;  // in the group database, not among the process's groups
    const char* cause;         // %D stands for the device, %G for the device's group
    friend void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }
};

std::string Filled(std::string text, const std::string& device, const std::string& group) {
    for (auto [mark, value] : {std::pair{"%D", device}, std::pair{"%G", group}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, value);
    return text;
}

class Permission : public WindowTest, public testing::WithParamInterface<PermissionCase> {};

TEST_P(Permission, AdviceFitsTheDevicesBits) {
    const PermissionCase& c = GetParam();
    // Only root can hand the device to another user; as anyone else the one case left is a
    // device its own owner may not open.
    if (geteuid() != 0 && c.mode != 0600) GTEST_SKIP() << "needs root to drop privileges";
    const mode_t mode = geteuid() == 0 ? c.mode : 0;

    const test_support::PtyPair line;
    const std::string device = line.SlavePath();
    ASSERT_EQ(chmod(device.c_str(), mode), 0);
    home_.MapPort("COM3", device);
    // The child must be able to read the port map and the group database.
    for (const char* dir : {"", "/zelvora", "/zelvora/ports"})
        ASSERT_EQ(chmod((home_.Path().string() + dir).c_str(), 0755), 0) << dir;

    struct stat info {};
    ASSERT_EQ(stat(device.c_str(), &info), 0);
    const passwd* nobody = getpwuid(kNobody);
    ASSERT_NE(nobody, nullptr);
    const std::string nobodyName = nobody->pw_name;
    std::filesystem::create_directories(systemView_.groupFile.parent_path());
    // The device's group comes first, should its number be that of another line too.
    std::ofstream(systemView_.groupFile)
        << "serial:x:" << info.st_gid << ":" << (c.nobodyListedInGroup ? nobodyName : "") << "\n"
        << "dialout:x:20:\n";
    const std::string expected =
        "Permission denied on COM3.\r\n" + Filled(c.cause, device, "serial");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(3);
        bool connected = true;
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            Connect(window, "COM3");
            connected = dlg.IsConnected() || !window.Enabled(IDC_CONNECT);
            window.PressEscape();
        });
        const auto texts = BoxTexts();
        if (texts != std::vector<std::string>{expected} || connected) {
            for (const auto& text : texts) std::fprintf(stderr, "box: %s\n", text.c_str());
            std::fprintf(stderr, "expected: %s\n", expected.c_str());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong message or state; 3: could not drop privileges";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Permission,
    testing::Values(
        PermissionCase{"GroupGrantsAccess", 0660, false,
                       "Add your user to the group '%G', which may use %D: sudo adduser $USER %G, "
                       "then log out and in again."},
        PermissionCase{"AddedToTheGroupAfterThisLogin", 0660, true,
                       "You were added to '%G', but this login started before: log out and in "
                       "again."},
        PermissionCase{"GroupGrantsNothing", 0600, false,
                       "Only root may open %D: a udev rule (or an administrator) must give it to "
                       "the group 'dialout'."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_test
