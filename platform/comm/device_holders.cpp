/*
 * Names the processes other than this one that hold a device, from three sources: the descriptors
 * VisitHolders walks, lock files in each of roots.locks, and the kernel's /proc/locks table. Scan
 * gathers one entry per process, reads each command name afterwards and sorts by pid; OtherHolders
 * drops processes holding a far end, while OpenElsewhere counts them. The two lock lookups return
 * the first process named whose folder under roots.proc still exists. Every path is taken from
 * SystemRoots.
 */
#include "platform/comm/device_holders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

namespace comm {
namespace fs = std::filesystem;
namespace {

// Blanks may surround the number: "  4242\n" gives 4242, while "42x", "0", "-3", a number too
// large for pid_t or only blanks give nothing.
std::optional<pid_t> ParsePid(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || pid <= 0 ||
        text.substr(static_cast<std::size_t>(end - text.data())).find_first_not_of(" \t\n") !=
            std::string_view::npos) {
        return std::nullopt;
    }
    return pid;
}

// Empty when the process has gone and its comm file cannot be opened.
std::string CommandName(const fs::path& process_dir) {
    std::ifstream in(process_dir / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// "/dev/ttyUSB0" gives "LCK..ttyUSB0" and "/dev/pts/3" gives "LCK..pts_3"; a path outside /dev
// keeps all of it, so "/tmp/p" gives "LCK.._tmp_p".
std::string LockName(const std::string& device_path) {
    std::string_view name = device_path;
    if (name.starts_with("/dev/")) {
        name.remove_prefix(5);
    }
    std::string lock = "LCK..";
    lock += name;
    std::replace(lock.begin(), lock.end(), '/', '_');
    return lock;
}

enum class FarEnds { kLeftOut, kCounted };

std::vector<DeviceHolder> Scan(const SoughtDevice& device, const SystemRoots& roots,
                               FarEnds far_ends) {
    std::vector<DeviceHolder> holders;
    VisitHolders(device, roots, ::getpid(), [&](const HeldBy& held) {
        // Only the last entry is compared, so this assumes VisitHolders reports a process's leads
        // one after another.
        const bool seen = !holders.empty() && holders.back().pid == held.pid;
        if (held.lead == Lead::kFarEnd && far_ends == FarEnds::kLeftOut) {
            // The line's device side, whatever else the process holds.
            if (seen) {
                // This drops the entry an earlier lead of the same process added.
                holders.pop_back();
            }
            return false;
        }
        if (!seen) {
            holders.push_back({held.pid, {}});
        }
        return held.lead == Lead::kDevice;  // a far end counted needs no further look
    });
    // Names are read once per process, not once per descriptor.
    for (DeviceHolder& holder : holders) {
        holder.command = CommandName(roots.proc / std::to_string(holder.pid));
    }
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}

}  // namespace

std::vector<DeviceHolder> OtherHolders(const SoughtDevice& device, const SystemRoots& roots) {
    return Scan(device, roots, FarEnds::kLeftOut);
}

bool OpenElsewhere(const SoughtDevice& device, const SystemRoots& roots) {
    // Far ends count here, so a simulator holding the master side makes the device open elsewhere.
    return !Scan(device, roots, FarEnds::kCounted).empty();
}

std::optional<DeviceHolder> LockFileHolder(const std::string& device_path,
                                           const SystemRoots& roots) {
    const std::string name = LockName(device_path);
    // An unreadable file, a first line that is not a positive pid, or a dead process sends the
    // search on to the next folder.
    for (const fs::path& folder : roots.locks) {
        std::ifstream in(folder / name);
        std::string text;
        if (!in || !std::getline(in, text)) {
            continue;
        }
        const auto pid = ParsePid(text);
        if (!pid) {
            continue;
        }
        // A lock whose process is gone is stale and names nobody.
        const fs::path process_dir = roots.proc / std::to_string(*pid);
        std::error_code ec;
        if (fs::is_directory(process_dir, ec)) {
            return DeviceHolder{*pid, CommandName(process_dir)};
        }
    }
    return std::nullopt;
}

std::optional<DeviceHolder> AdvisoryLockHolder(const struct stat& opened,
                                               const SystemRoots& roots) {
    // "1: FLOCK  ADVISORY  WRITE 4242 00:19:3 0 EOF"; a waiter's line has "->" after the
    // number and holds nothing.
    std::ifstream in(roots.proc / "locks");
    // Fields are parsed after the lock's number. In the example line the pid is 4242, and 00:19 is
    // read as hex, giving makedev(0, 25) to compare with st_dev, with inode 3.
    for (std::string line; std::getline(in, line);) {
        char kind[16] = {}, mode[16] = {}, access[16] = {};
        long pid = 0;
        unsigned file_system_major = 0, file_system_minor = 0;
        unsigned long inode = 0;
        const auto colon = line.find(':');
        if (colon == std::string::npos || line.find("->") != std::string::npos ||
            std::sscanf(line.c_str() + colon + 1, " %15s %15s %15s %ld %x:%x:%lu", kind, mode,
                        access, &pid, &file_system_major, &file_system_minor, &inode) != 7) {
            continue;
        }
        // A lock of this process's own is no other holder to name, as in OtherHolders.
        if (pid <= 0 || pid == ::getpid() || inode != opened.st_ino ||
            makedev(file_system_major, file_system_minor) != opened.st_dev) {
            continue;
        }
        const fs::path process_dir = roots.proc / std::to_string(pid);
        std::error_code ec;
        // The first live match is the answer; a lock whose process has gone is skipped.
        if (fs::is_directory(process_dir, ec)) {
            return DeviceHolder{static_cast<pid_t>(pid), CommandName(process_dir)};
        }
    }
    return std::nullopt;
}

}  // namespace comm
