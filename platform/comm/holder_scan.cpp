#include "platform/comm/holder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

#include "platform/basics/number_text.h"

namespace comm {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kMasterMultiplexer = "/dev/ptmx";
constexpr std::string_view kInstanceMasterMultiplexer = "/dev/pts/ptmx";

// A process's folder name as a process id; nothing for the other names in /proc.
std::optional<pid_t> ProcessId(std::string_view name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// The pseudo-terminal number of a slave device, or -1 when it is no pseudo-terminal.
long PtyIndex(dev_t device) {
    return IsPseudoTerminalSlave(device) ? static_cast<long>(minor(device)) : -1;
}

// The pseudo-terminal number a descriptor on the master multiplexer belongs to, from the
// "tty-index:" line of /proc/<pid>/fdinfo/<fd>; -1 when there is none. Terminal 0 is the
// first one a machine hands out, so the number is not read as a process id (never 0).
long MasterIndex(const fs::path& proc, std::string_view pid, std::string_view fd) {
    std::ifstream in(proc / pid / "fdinfo" / fd);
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
    if (target == kInstanceMasterMultiplexer) {
        return opened.st_dev == device.fileSystem;
    }
    return target == kMasterMultiplexer;
}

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

// The descriptors of one process, `pid` in the folder `proc_folder` lists as `pid_name`.
void VisitProcess(int proc_folder, const fs::path& proc, pid_t pid, std::string_view pid_name,
                  const SoughtDevice& device, long pty, const HolderVisit& visit) {
    // "<pid>/fd", built without the heap: this runs for every process on the machine.
    char folder[32];
    constexpr std::string_view kFd = "/fd";
    if (pid_name.size() + kFd.size() >= sizeof(folder)) {
        return;
    }
    std::memcpy(folder, pid_name.data(), pid_name.size());
    std::memcpy(folder + pid_name.size(), kFd.data(), kFd.size());
    folder[pid_name.size() + kFd.size()] = '\0';
    // A process of another user refuses this open at once, and a kernel thread lists nothing:
    // neither needs a look of its own beforehand.
    const int fd_folder = ::openat(proc_folder, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_folder < 0) {
        return;  // gone, or not ours to inspect
    }
    FolderNames descriptors(fd_folder);
    // Most descriptors on a busy machine are sockets, pipes, files and other devices: one read
    // of the link each, set beside the device's path, tells them apart. Only the few that name
    // the device or the master multiplexer are looked at again, so that no network file is
    // ever asked for.
    char target[256];
    while (const char* name = descriptors.Next()) {
        const ssize_t length = LinkTarget(fd_folder, name, target);
        if (length < 0) {
            if (errno == EACCES || errno == EPERM) {
                break;  // a process this user may list but not inspect: so are all its others
            }
            continue;
        }
        const std::string_view path(target, static_cast<std::size_t>(length));
        const bool master =
            pty >= 0 && (path == kMasterMultiplexer || path == kInstanceMasterMultiplexer);
        if (!master && path != device.path) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd_folder, name, &info, 0) != 0 || !S_ISCHR(info.st_mode)) {
            continue;
        }
        const std::string_view fd = name;
        const bool leads = master ? IsMasterMultiplexerOf(path, info, device.node) &&
                                        MasterIndex(proc, pid_name, fd) == pty
                                  : SameDevice(NodeOf(info), device.node);
        if (!leads) {
            continue;
        }
        HeldBy held{pid, -1, master ? Lead::kFarEnd : Lead::kDevice};
        std::from_chars(fd.data(), fd.data() + fd.size(), held.fd);
        if (!visit(held)) {
            break;
        }
    }
    ::close(fd_folder);
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(path.c_str(), nullptr),
                                                                &std::free);
    return canonical ? std::string(canonical.get()) : path;
}

std::optional<SoughtDevice> SeekDevice(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    return SoughtDevice{NodeOf(info), CanonicalPath(path)};
}

void VisitHolders(const SoughtDevice& device, const SystemRoots& roots, pid_t passedBy,
                  const HolderVisit& visit) {
    DIR* const processes = ::opendir(roots.proc.c_str());
    if (processes == nullptr) {
        return;
    }
    const long pty = PtyIndex(device.node.device);
    while (const dirent* entry = ::readdir(processes)) {
        const std::string_view name = entry->d_name;
        const auto pid = ProcessId(name);
        if (pid && *pid != passedBy) {
            VisitProcess(::dirfd(processes), roots.proc, *pid, name, device, pty, visit);
        }
    }
    ::closedir(processes);
}

}  // namespace comm
