// The cause finder against small fake trees: each cause from the few files that show it, and
// no added line where nothing can be seen. The machine's own sysfs, /proc and group database
// are never looked at.

#include "link/cause_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/support/config_home.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScopedConfigHome;

// A fake root: sys/, proc/, run/udev/data/, etc/group and dev/ beneath one directory.
class Tree {
  public:
    // Every path the helpers take is relative to root_, so a case never writes outside its own
    // config home.
    explicit Tree(fs::path root) : root_(std::move(root)) {}
    // Creates missing folders first, so a case can write a deep sysfs or proc path into an empty
    // tree. An existing file is overwritten, which lets a setup replace the group file the test
    // writes before it.
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    void Dir(const std::string& path) const { fs::create_directories(root_ / path); }
    // A device file with these bits, in the group of this process.
    void Device(const std::string& path, mode_t mode) const {
        // The file is an empty regular file, not a real device node; only its mode bits matter to
        // the refusal cases.
        Write(path, "");
        ASSERT_EQ(chmod((root_ / path).c_str(), mode), 0);
    }
    void Running(int pid, const std::string& command) const {
        // A running program is only a proc/PID/comm file holding its command name plus a newline.
        Write("proc/" + std::to_string(pid) + "/comm", command + "\n");
    }
    // A USB serial bridge as sysfs lists it, with a terminal beneath it or none.
    void Converter(const std::string& terminal) const {
        // An empty terminal leaves the interface folder with nothing beneath it, which is the
        // state the brltty cases treat as a claimed converter.
        Write("sys/bus/usb/devices/1-1/idVendor", "1a86\n");
        Write("sys/bus/usb/devices/1-1/idProduct", "7523\n");
        Dir("sys/bus/usb/devices/1-1/1-1:1.0" + (terminal.empty() ? "" : "/" + terminal));
    }
    // Replaces the whole group database, so a setup that calls this drops the default dialout line
    // the test wrote.
    void Groups(const std::string& lines) const { Write("etc/group", lines); }

  private:
    fs::path root_;
};

// Which of the four finder functions a case calls; the test switches on it.
enum class Finder { Absence, Silence, Noise, Refusal };

struct CauseCase {
    const char* name;
    const char* port;
    Finder finder;
    // Runs after the default group file is written and before the view is built, so it can add to
    // the tree or overwrite any part of it.
    std::function<void(const Tree&)> setup;
    std::string expected;  // %G is the group of this process, %O who owns what this process makes
    friend void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }
};

// Replaces every %G and %O; each mark is two characters long. With egid 1000, "dialout:x:%G:\n"
// becomes "dialout:x:1000:\n". %O becomes "root" when the effective uid is 0 and "its owner"
// otherwise. Neither value contains a mark, so the loop ends.
std::string Filled(std::string text) {
    const std::string gid = std::to_string(getegid());
    const std::string owner = geteuid() == 0 ? "root" : "its owner";
    for (auto [mark, value] : {std::pair{"%G", gid}, std::pair{"%O", owner}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, value);
    return text;
}

// Someone who is not root and not the owner of anything in the tree.
const timerlink::Asker kAnn{4242, "ann", {4242}};

// The constructor masks the serial console ports before any test body runs. home_ gives each case
// its own config folder, and the fake root is built in it.
class CauseFinder : public testing::TestWithParam<CauseCase> {
  protected:
    CauseFinder() { home_.MaskSerialConsolePorts(); }
    ScopedConfigHome home_;
};

TEST_P(CauseFinder, FindsTheCauseFromTheTree) {
    const CauseCase& c = GetParam();
    const fs::path root = home_.Path() / "root";
    fs::create_directories(root);
    const Tree tree(root);
    // The group database names this process's group, whatever its number.
    tree.Groups(Filled("dialout:x:%G:\n"));
    // The setup runs after the default group line, so a setup that calls Groups replaces that
    // line.
    c.setup(tree);
    // The view is built on the fake root. The asker is then replaced, so the results do not depend
    // on which user runs the suite.
    timerlink::SystemView view = timerlink::SystemView::Under(root);
    // The asker has uid 4242 and only group 4242, so it is not root and is not in the group the
    // tree's files get. The refusal cases rely on this.
    view.asker = kAnn;

    CString line;
    switch (c.finder) {
        case Finder::Absence:
            line = timerlink::CauseOfAbsence(c.port, view);
            break;
        case Finder::Silence:
            line = timerlink::CauseOfSilence(c.port, view);
            break;
        case Finder::Noise:
            line = timerlink::CauseOfNoise(c.port, view);
            break;
        case Finder::Refusal:
            line = timerlink::CauseOfRefusal(c.port, view);
            break;
    }
    // The expected text goes through Filled as well, because some messages contain %O. An empty
    // expected text means the finder must add no line at all.
    EXPECT_EQ(std::string(line.Text()), Filled(c.expected));
}

// COM33 leads to /dev/ttyUSB0 and COM65 to /dev/ttyACM0 in this config home, as the PortNames test
// below also checks.
const std::string kNoDevice =
    "No device is behind COM33 (/dev/ttyUSB0). Is the adapter plugged in?";
const std::string kBrltty =
    "brltty (braille display support) may have claimed the USB serial adapter: if no braille "
    "display is used, remove it (sudo apt remove brltty) or disable it (sudo systemctl mask "
    "brltty-udev.service), then plug the adapter in again.";
const std::string kSilentUsb =
    "COM33 (/dev/ttyUSB0) opened, but nothing answered. Check the cable and that the timer is "
    "powered.";
const std::string kSilentAcm =
    "COM65 (/dev/ttyACM0) opened, but nothing answered. Check the cable and that the timer is "
    "powered.";
const std::string kNoisyUsb =
    "COM33 (/dev/ttyUSB0) opened and bytes came, but no reply a timer would send. Check that the "
    "timer runs at 9600 baud and that no other device is on the port.";
const std::string kNoisyAcm =
    "COM65 (/dev/ttyACM0) opened and bytes came, but no reply a timer would send. Check that the "
    "timer runs at 9600 baud and that no other device is on the port.";
const std::string kModemManager =
    "ModemManager may be probing /dev/ttyACM0: exclude the device with a udev rule that sets "
    "ID_MM_DEVICE_IGNORE=1, or stop ModemManager.";

// Setup for cases whose tree holds only the default group line.
void Nothing(const Tree&) {}

// The same advice is expected for every powerful group, whether or not the asker already belongs
// to it.
std::string PowerfulGroupAdvice(const std::string& group) {
    return "/dev/ttyUSB0 belongs to the group '" + group +
           "', which allows far more than using serial ports, so joining it is no remedy: a udev "
           "rule (or an administrator) should give the device to the group 'dialout'.";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CauseFinder,
    testing::Values(
        // Absent names.
        CauseCase{"NothingPluggedIn", "COM33", Finder::Absence, Nothing, kNoDevice},
        CauseCase{"TypedPathToNothing", "/dev/ttyUSB3", Finder::Absence, Nothing,
                  "No device is behind /dev/ttyUSB3. Is the adapter plugged in?"},
        CauseCase{"KernelNameWithoutDev", "ttyUSB0", Finder::Absence, Nothing,
                  "COM names and /dev paths are accepted; 'ttyUSB0' is neither."},
        CauseCase{"RelativePath", "dev/ttyUSB0", Finder::Absence, Nothing,
                  "COM names and /dev paths are accepted; 'dev/ttyUSB0' is neither."},
        CauseCase{"NodeThereYetNotAPort", "/dev/ttyS1", Finder::Absence,
                  [](const Tree& t) { t.Device("dev/ttyS1", 0660); }, ""},
        CauseCase{"EmptyName", "", Finder::Absence, Nothing, ""},
        CauseCase{"SerialConsole", "/dev/ttyS0", Finder::Absence,
                  [](const Tree& t) {
                      // The console list "tty0 ttyS0" includes ttyS0, which makes it the console.
                      // The next case lists only ttyS0 and asks about ttyS1, and it expects no
                      // line.
                      t.Device("dev/ttyS0", 0620);
                      t.Write("sys/class/tty/console/active", "tty0 ttyS0\n");
                  },
                  "/dev/ttyS0 is the system console: the kernel writes its messages "
                  "there, so it is never opened as a timer's port."},
        CauseCase{"AnotherPortIsTheConsole", "/dev/ttyS1", Finder::Absence,
                  [](const Tree& t) {
                      t.Device("dev/ttyS1", 0660);
                      t.Write("sys/class/tty/console/active", "ttyS0\n");
                  },
                  ""},
        // brltty takes a converter only when all three are seen together.
        CauseCase{"BrlttyClaimedTheConverter", "COM33", Finder::Absence,
                  [](const Tree& t) {
                      // Both conditions hold here: a process named exactly brltty, and a converter
                      // with no terminal. Each of the next two cases drops one of them. "brlttyx"
                      // does not count, so the name is compared whole.
                      t.Running(412, "brltty");
                      t.Converter("");
                  },
                  kBrltty},
        CauseCase{"BrlttyRunsButTheConverterHasItsTerminal", "COM33", Finder::Absence,
                  [](const Tree& t) {
                      t.Running(412, "brltty");
                      t.Converter("ttyUSB1");
                  },
                  kNoDevice},
        CauseCase{"ConverterWithoutTerminalButNoBrltty", "COM33", Finder::Absence,
                  [](const Tree& t) {
                      t.Running(412, "brlttyx");
                      t.Converter("");
                  },
                  kNoDevice},
        // Present but silent.
        CauseCase{"SilentTimer", "COM33", Finder::Silence, Nothing, kSilentUsb},
        CauseCase{"ModemManagerProbesAnAcmDevice", "COM65", Finder::Silence,
                  [](const Tree& t) {
                      // The dev file gives the ACM terminal's numbers 166:0, which match the udev
                      // record c166:0 that the next case writes.
                      t.Running(77, "ModemManager");
                      t.Write("sys/class/tty/ttyACM0/dev", "166:0\n");
                  },
                  kModemManager},
        CauseCase{"ModemManagerToldToLeaveTheDeviceAlone", "COM65", Finder::Silence,
                  [](const Tree& t) {
                      t.Running(77, "ModemManager");
                      t.Write("sys/class/tty/ttyACM0/dev", "166:0\n");
                      // With ID_MM_DEVICE_IGNORE=1 in that record, the ModemManager advice is
                      // dropped and the plain silence message comes back.
                      t.Write("run/udev/data/c166:0", "E:ID_MM_DEVICE_IGNORE=1\n");
                  },
                  kSilentAcm},
        CauseCase{"ModemManagerLeavesUsbConvertersAlone", "COM33", Finder::Silence,
                  [](const Tree& t) { t.Running(77, "ModemManager"); }, kSilentUsb},
        // Bytes came, but no reply: the same order of causes, with the line's own last.
        CauseCase{"NoisyLine", "COM33", Finder::Noise, Nothing, kNoisyUsb},
        CauseCase{"NoisyLineOnATypedPath", "/dev/ttyUSB2", Finder::Noise, Nothing,
                  "/dev/ttyUSB2 opened and bytes came, but no reply a timer would send. Check "
                  "that the timer runs at 9600 baud and that no other device is on the port."},
        CauseCase{"ModemManagerProbingANoisyAcmDevice", "COM65", Finder::Noise,
                  [](const Tree& t) {
                      t.Running(77, "ModemManager");
                      t.Write("sys/class/tty/ttyACM0/dev", "166:0\n");
                  },
                  kModemManager},
        CauseCase{"NoisyAcmDeviceModemManagerLeavesAlone", "COM65", Finder::Noise,
                  [](const Tree& t) {
                      t.Running(77, "ModemManager");
                      t.Write("sys/class/tty/ttyACM0/dev", "166:0\n");
                      t.Write("run/udev/data/c166:0", "E:ID_MM_DEVICE_IGNORE=1\n");
                  },
                  kNoisyAcm},
        // Refused.
        CauseCase{"GroupGrantsTheUserIsNotInIt", "COM33", Finder::Refusal,
                  [](const Tree& t) { t.Device("dev/ttyUSB0", 0660); },
                  "Add your user to the group 'dialout', which may use /dev/ttyUSB0: sudo "
                  "adduser $USER dialout, then log out and in again."},
        CauseCase{"AddedToTheGroupAfterThisLogin", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      // The database already lists the asker as a member of the device's group,
                      // but the asker's own group list lacks it. The message says the login
                      // started before the change.
                      t.Device("dev/ttyUSB0", 0660);
                      t.Groups(Filled("dialout:x:%G:bob,ann\n"));
                  },
                  "You were added to 'dialout', but this login started before: log out and in "
                  "again."},
        CauseCase{"GroupGrantsNothing", "COM33", Finder::Refusal,
                  [](const Tree& t) { t.Device("dev/ttyUSB0", 0600); },
                  "Only %O may open /dev/ttyUSB0: a udev rule (or an administrator) must give it "
                  "to the group 'dialout'."},
        CauseCase{"GroupGrantsNothingAndNoSerialGroupIsKnown", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      // With mode 0000 and no dialout line, the message names root instead of %O
                      // and falls back to "a group for serial devices".
                      t.Device("dev/ttyUSB0", 0000);
                      t.Groups(Filled("tty:x:%G:ann\n"));
                  },
                  "Only root may open /dev/ttyUSB0: a udev rule (or an administrator) must give "
                  "it to a group for serial devices."},
        CauseCase{"EveryoneMayYetRefused", "COM33", Finder::Refusal,
                  [](const Tree& t) { t.Device("dev/ttyUSB0", 0666); }, ""},
        CauseCase{"GroupUnknownToTheDatabase", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      t.Device("dev/ttyUSB0", 0660);
                      // Group 99999 is not the device's group, so the database has no line for the
                      // device's group and no advice is given.
                      t.Groups("other:x:99999:\n");
                  },
                  ""},
        CauseCase{"RefusedDeviceNotSeen", "COM33", Finder::Refusal, Nothing, ""},
        // Groups that allow far more than serial ports are never offered to join.
        CauseCase{"DeviceOfTheTtyGroup", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      t.Device("dev/ttyUSB0", 0660);
                      // The device's group is tty, and dialout exists with another number. The
                      // advice points to dialout instead of to joining tty.
                      t.Groups(Filled("tty:x:%G:\ndialout:x:99999:\n"));
                  },
                  PowerfulGroupAdvice("tty")},
        CauseCase{"DeviceOfTheTtyGroupAlreadyJoined", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      t.Device("dev/ttyUSB0", 0660);
                      t.Groups(Filled("tty:x:%G:ann\ndialout:x:99999:\n"));
                  },
                  PowerfulGroupAdvice("tty")},
        CauseCase{"DeviceOfTheDiskGroup", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      t.Device("dev/ttyUSB0", 0660);
                      t.Groups(Filled("disk:x:%G:\ndialout:x:99999:\n"));
                  },
                  PowerfulGroupAdvice("disk")},
        CauseCase{"DeviceOfTheAdmGroupNoSerialGroupKnown", "COM33", Finder::Refusal,
                  [](const Tree& t) {
                      t.Device("dev/ttyUSB0", 0660);
                      // adm with no dialout line: the advice falls back to "a group for serial
                      // devices", as with mode 0000 above.
                      t.Groups(Filled("adm:x:%G:\n"));
                  },
                  "/dev/ttyUSB0 belongs to the group 'adm', which allows far more than using "
                  "serial ports, so joining it is no remedy: a udev rule (or an administrator) "
                  "should give the device to a group for serial devices."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CauseFinderAsker, InTheGroupByTheProcessNotByTheDatabase) {
    // The process's groups count, whatever the database says: the asker is in the group, so
    // the bits do not explain the refusal.
    ScopedConfigHome home;
    const fs::path root = home.Path() / "root";
    const Tree tree(root);
    tree.Device("dev/ttyUSB0", 0660);
    tree.Groups(Filled("dialout:x:%G:\n"));
    timerlink::SystemView view = timerlink::SystemView::Under(root);
    // The asker's own list holds egid, the device's group, while the database line lists no
    // members. Because the process's list decides, no cause is given.
    view.asker = timerlink::Asker{4242, "ann", {4242, getegid()}};
    EXPECT_STREQ(timerlink::CauseOfRefusal("/dev/ttyUSB0", view), "");
}

TEST(PortNames, MessagesNameTheDeviceBehindAPort) {
    ScopedConfigHome home;
    home.MapPort("TIMER", "/dev/ttyACM4");  // a map entry that leads nowhere still names it
    // COM33 resolves through the config home to its device. A /dev path, and a name that is
    // neither a COM name nor mapped, come back unchanged.
    EXPECT_STREQ(timerlink::PortWithDevice("COM33"), "COM33 (/dev/ttyUSB0)");
    EXPECT_STREQ(timerlink::PortWithDevice("/dev/ttyUSB2"), "/dev/ttyUSB2");
    EXPECT_STREQ(timerlink::PortWithDevice("TIMER"), "TIMER (/dev/ttyACM4)");
    EXPECT_STREQ(timerlink::PortWithDevice("ttyUSB0"), "ttyUSB0");
    // Through a descriptor of a process that has ended: no device a user would know.
    home.MapPort("COM8", "/proc/999999999/fd/3");
    EXPECT_STREQ(timerlink::PortWithDevice("COM8"), "COM8");
}

}  // namespace
