#include "platform/comm/device_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/basics/number_text.h"
#include "platform/comm/port_map.h"

namespace comm {
namespace fs = std::filesystem;
namespace {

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

std::string CommandName(const fs::path& process_dir) {
    std::ifstream in(process_dir / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The pseudo-terminal number of a slave device, or -1 when it is no pseudo-terminal.
long PtyIndex(dev_t device) {
    return IsPseudoTerminalSlave(device) ? static_cast<long>(minor(device)) : -1;
}

// The pseudo-terminal number a descriptor on the master multiplexer belongs to, from the
// "tty-index:" line of /proc/<pid>/fdinfo/<fd>; -1 when there is none. Terminal 0 is the
// first one a machine hands out, so the number is not read as a process id (never 0).
long MasterIndex(const fs::path& process_dir, const std::string& fd) {
    std::ifstream in(process_dir / "fdinfo" / fd);
    for (std::string line; std::getline(in, line);) {
        constexpr std::string_view kKey = "tty-index:";
        if (line.starts_with(kKey)) {
            std::string_view value = std::string_view(line).substr(kKey.size());
            value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            return basics::ReadDigits(value).value_or(-1);
        }
    }
    return -1;
}

// Whether a descriptor on a master multiplexer belongs to the devpts instance of `device`.
// /dev/pts/ptmx is the instance's own node; /dev/ptmx opens the instance mounted on /dev/pts,
// which is the one its user sees.
bool IsMasterMultiplexerOf(std::string_view target, const struct stat& opened,
                           const DeviceNode& device) {
    if (target == "/dev/pts/ptmx") {
        return opened.st_dev == device.fileSystem;
    }
    return target == "/dev/ptmx";
}

enum class Hold { kNone, kPort, kFarEnd };

// The target a descriptor link of a process's fd folder names, read relative to the folder so
// that the kernel does not walk /proc/<pid>/fd again for every descriptor, into `target`
// without a terminating NUL. Its length, or -1 with errno set; a target too long for the
// buffer is no device node of interest and reads as ENAMETOOLONG.
template <std::size_t N>
ssize_t LinkTarget(int fd_folder, const char* name, char (&target)[N]) {
    const ssize_t length = ::readlinkat(fd_folder, name, target, N);
    if (length >= static_cast<ssize_t>(N)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return length;
}

// The names in an open folder, fetched from the kernel a few dozen at a time straight into a
// small buffer: a directory stream would first ask the kernel about the folder twice more and
// set up a buffer for thousands of names, for each of the processes looked at.
class FolderNames {
  public:
    explicit FolderNames(int folder) : folder_(folder) {}

    // The next name other than "." and "..", or nullptr at the end.
    const char* Next() {
        for (;;) {
            if (at_ >= filled_) {
                filled_ = ::getdents64(folder_, buffer_, sizeof(buffer_));
                at_ = 0;
                if (filled_ <= 0) {
                    return nullptr;
                }
            }
            const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
            at_ += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                return entry->d_name;
            }
        }
    }

  private:
    int folder_;
    alignas(dirent64) char buffer_[8192];
    ssize_t filled_ = 0;
    ssize_t at_ = 0;
};

// How the process whose folder in `proc_folder` is `pid_name` holds the device, if at all.
Hold HowProcessHolds(int proc_folder, const fs::path& proc, const char* pid_name,
                     const DeviceNode& device) {
    // A kernel thread has no program and no descriptors, and a process whose program this
    // user may not see has descriptors this user may not see either: both are passed by with
    // one look at the link, which is most of the processes on a machine.
    const std::string folder = pid_name;
    char first = 0;
    if (::readlinkat(proc_folder, (folder + "/exe").c_str(), &first, 1) < 0) {
        return Hold::kNone;
    }
    const int fd_folder =
        ::openat(proc_folder, (folder + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_folder < 0) {
        return Hold::kNone;  // gone, or not ours to inspect
    }
    const long pty = PtyIndex(device.device);
    Hold hold = Hold::kNone;
    FolderNames descriptors(fd_folder);
    // Most descriptors on a busy machine are sockets, pipes and files: one read of the link
    // each, with nothing made of it, tells them apart from device nodes.
    char target[256];
    while (const char* name = descriptors.Next()) {
        const ssize_t length = LinkTarget(fd_folder, name, target);
        if (length < 0 && (errno == EACCES || errno == EPERM)) {
            break;  // a process this user may list but not inspect: so are all its descriptors
        }
        // Only device nodes are looked at, so that no network file is ever asked for.
        const std::string_view path(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (!path.starts_with("/dev/")) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd_folder, name, &info, 0) != 0 || !S_ISCHR(info.st_mode)) {
            continue;
        }
        if (pty >= 0 && IsMasterMultiplexerOf(path, info, device) &&
            MasterIndex(proc / pid_name, name) == pty) {
            hold = Hold::kFarEnd;
            break;
        }
        if (SameDevice(NodeOf(info), device)) {
            hold = Hold::kPort;
        }
    }
    ::close(fd_folder);
    return hold;
}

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

std::vector<DeviceHolder> Scan(const DeviceNode& device, const SystemRoots& roots,
                               FarEnds far_ends) {
    const pid_t self = ::getpid();
    std::vector<DeviceHolder> holders;
    DIR* const processes = ::opendir(roots.proc.c_str());
    if (processes == nullptr) {
        return holders;
    }
    while (const dirent* entry = ::readdir(processes)) {
        const auto pid = ParsePid(entry->d_name);
        if (!pid || *pid == self) {
            continue;
        }
        const Hold hold = HowProcessHolds(::dirfd(processes), roots.proc, entry->d_name, device);
        if (hold == Hold::kPort || (hold == Hold::kFarEnd && far_ends == FarEnds::kCounted)) {
            holders.push_back({*pid, CommandName(roots.proc / entry->d_name)});
        }
    }
    ::closedir(processes);
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}

}  // namespace

std::vector<DeviceHolder> OtherHolders(const DeviceNode& device, const SystemRoots& roots) {
    return Scan(device, roots, FarEnds::kLeftOut);
}

bool OpenElsewhere(const DeviceNode& device, const SystemRoots& roots) {
    return !Scan(device, roots, FarEnds::kCounted).empty();
}

std::optional<DeviceHolder> LockFileHolder(const std::string& device_path,
                                           const SystemRoots& roots) {
    const std::string name = LockName(device_path);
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

std::optional<DeviceHolder> FindPortHolder(const std::string& port_name) {
    const auto device = ResolvePortName(port_name);
    struct stat info {};
    if (!device || ::stat(device->c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    const SystemRoots& roots = CurrentSystemRoots();
    std::error_code ec;
    const fs::path node = fs::canonical(*device, ec);
    if (auto holder = LockFileHolder(ec ? *device : node.string(), roots)) {
        return holder;
    }
    const auto holders = OtherHolders(NodeOf(info), roots);
    if (holders.empty()) {
        return std::nullopt;
    }
    return holders.front();
}

}  // namespace comm
