#include "platform/comm/device_checks.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

namespace comm {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 2> kUartPrefixes = {"ttyS", "ttyAMA"};

fs::path SysfsEntry(dev_t device, const SystemRoots& roots) {
    return roots.sys / "dev" / "char" /
           (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
}

bool IsUartName(std::string_view name) {
    for (std::string_view prefix : kUartPrefixes) {
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// tty1, tty2 ...: the virtual consoles of the machine's screen and keyboard.
bool IsVirtualConsoleName(std::string_view name) {
    return name.size() > 3 && name.starts_with("tty") &&
           name.find_first_not_of("0123456789", 3) == std::string_view::npos;
}

// /dev/tty: whatever the controlling terminal is at the time it is opened.
bool IsControllingTerminalAlias(dev_t device) {
    return device == makedev(5, 0);
}

// Field 7 of /proc/self/stat, in the kernel's packed form; no device when there is none.
// Read with plain calls, not a stream: this runs on every open, also when the process has no
// descriptor left to spare, and a stream's machinery has nothing to add to one short line.
bool ControllingTerminal(const SystemRoots& roots, dev_t& device) {
    const int fd = ::open((roots.proc / "self" / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::array<char, 1024> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size() - 1);
    ::close(fd);
    if (got <= 0) {
        return false;
    }
    const std::string_view text(buffer.data(), static_cast<size_t>(got));
    // The command name may hold spaces and parentheses; it ends at the last ')'.
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string_view::npos) {
        return false;
    }
    char state = 0;
    long parent = 0, group = 0, session = 0;
    unsigned long tty = 0;
    if (std::sscanf(buffer.data() + end_of_name + 1, " %c %ld %ld %ld %lu", &state, &parent, &group,
                    &session, &tty) != 5 ||
        tty == 0) {
        return false;
    }
    const unsigned major_number = (tty >> 8) & 0xfff;
    const unsigned minor_number = (tty & 0xff) | ((tty >> 12) & 0xfff00);
    device = makedev(major_number, minor_number);
    return true;
}

bool IsStandardStreamTerminal(const DeviceNode& device) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && SameDevice(NodeOf(info), device) &&
            ::isatty(fd) == 1) {
            return true;
        }
    }
    return false;
}

// The kernel names the controlling terminal by device number only, which another devpts
// instance shares. The terminal itself knows: it gives its session only to processes it is
// the controlling terminal of. Opening a pseudo-terminal slave changes nothing on its line.
bool IsControllingTerminalOfThisSession(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    pid_t session = 0;
    const bool controlling = ::ioctl(fd, TIOCGSID, &session) == 0 && session == ::getsid(0);
    ::close(fd);
    return controlling;
}

}  // namespace

std::string KernelDeviceName(dev_t device, const SystemRoots& roots) {
    std::error_code ec;
    const fs::path target = fs::canonical(SysfsEntry(device, roots), ec);
    return ec ? std::string() : target.filename().string();
}

bool IsTerminalNode(dev_t device, const SystemRoots& roots) {
    if (IsPseudoTerminalSlave(device)) {
        return true;  // pseudo-terminals have no entry of their own in sysfs
    }
    std::error_code ec;
    const fs::path subsystem = fs::read_symlink(SysfsEntry(device, roots) / "subsystem", ec);
    return !ec && subsystem.filename() == "tty";
}

bool IsEmptyUartSlot(dev_t device, const SystemRoots& roots) {
    if (!IsUartName(KernelDeviceName(device, roots))) {
        return false;
    }
    std::ifstream in(SysfsEntry(device, roots) / "type");
    int type = 0;
    return !(in >> type) || type == 0;
}

bool IsSystemConsole(dev_t device, const SystemRoots& roots) {
    if (device == makedev(5, 1)) {
        return true;
    }
    const std::string name = KernelDeviceName(device, roots);
    if (name.empty()) {
        return false;
    }
    std::ifstream in(roots.sys / "class" / "tty" / "console" / "active");
    for (std::string listed; in >> listed;) {
        if (listed == name || (listed == "tty0" && IsVirtualConsoleName(name))) {
            return true;
        }
    }
    return false;
}

bool IsOwnTerminal(const std::string& path, const DeviceNode& device, const SystemRoots& roots) {
    if (IsControllingTerminalAlias(device.device) || IsStandardStreamTerminal(device)) {
        return true;
    }
    dev_t controlling = 0;
    if (!ControllingTerminal(roots, controlling) || controlling != device.device) {
        return false;
    }
    return !IsPseudoTerminalSlave(device.device) || IsControllingTerminalOfThisSession(path);
}

bool IsPresentPort(const std::string& path, const SystemRoots& roots) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           !IsEmptyUartSlot(info.st_rdev, roots) && !IsSystemConsole(info.st_rdev, roots) &&
           !IsOwnTerminal(path, NodeOf(info), roots);
}

}  // namespace comm
