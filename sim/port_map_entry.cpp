#include "sim/port_map_entry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/basics/config_home.h"
#include "platform/basics/translation.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

constexpr std::string_view kUnplugged = "-unplugged";

// Simulators take this lock on the port map folder while they look at an entry and replace it,
// so that two starting at once cannot both find a name free and both take it.
class MapLock {
  public:
    explicit MapLock(const fs::path& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~MapLock() {
        if (fd_ >= 0) close(fd_);
    }
    MapLock(const MapLock&) = delete;
    MapLock& operator=(const MapLock&) = delete;

  private:
    int fd_;
};

std::optional<long> Number(std::string_view digits) {
    long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::string_view WithoutUnpluggedMark(std::string_view target) {
    if (target.ends_with(kUnplugged)) target.remove_suffix(kUnplugged.size());
    return target;
}

// The process of a simulator's entry /proc/<pid>/fd/<n> (or its unplugged form).
std::optional<long> SimulatorProcess(std::string_view target) {
    target = WithoutUnpluggedMark(target);
    constexpr std::string_view kProc = "/proc/";
    if (!target.starts_with(kProc)) return std::nullopt;
    target.remove_prefix(kProc.size());
    const size_t slash = target.find('/');
    if (slash == std::string_view::npos || target.substr(slash, 4) != "/fd/") return std::nullopt;
    const auto pid = Number(target.substr(0, slash));
    if (!pid || *pid <= 0 || !Number(target.substr(slash + 4))) return std::nullopt;
    return pid;
}

// Simulators before the entries went through /proc named the terminal itself.
bool IsTerminalName(std::string_view target) {
    target = WithoutUnpluggedMark(target);
    constexpr std::string_view kPts = "/dev/pts/";
    return target.starts_with(kPts) && Number(target.substr(kPts.size())).has_value();
}

bool ProcessLives(long pid) {
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A link that leads elsewhere by now was taken over (--replace) and is not ours to remove.
void RemoveIfOurs(const fs::path& link, const std::string& target) {
    std::error_code error;
    if (fs::read_symlink(link, error) == fs::path(target)) fs::remove(link, error);
}

}  // namespace

std::string WhyEntryIsTaken(const fs::path& link) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    if (!fs::exists(status)) return {};
    if (!fs::is_symlink(status))
        return basics::Formatted(_("the port map entry %s is not a link a simulator made"),
                                 link.c_str());
    const std::string target = fs::read_symlink(link, error).string();
    const std::string entry = link.string() + " (-> " + target + ")";
    if (const auto pid = SimulatorProcess(target)) {
        const bool plugged = !std::string_view(target).ends_with(kUnplugged);
        // A plugged entry that still resolves has its simulator behind it; a number that now
        // belongs to another process does not.
        const bool held = plugged ? fs::exists(link, error) : ProcessLives(*pid);
        if (held && *pid != getpid())
            return basics::Formatted(
                _("the port map entry %s belongs to a running simulator (process %d)"),
                entry.c_str(), static_cast<int>(*pid));
        if (held)
            return basics::Formatted(
                _("the port map entry %s belongs to another simulated timer of this process"),
                entry.c_str());
        return {};
    }
    if (IsTerminalName(target) && !fs::exists(link, error)) return {};
    return basics::Formatted(_("the port map entry %s is not a simulator's"), entry.c_str());
}

void PortMapEntry::Publish(const std::string& comName, int deviceFd, bool replace) {
    const auto directory = basics::PortMapDirectory();
    if (!directory) {
        throw std::runtime_error(basics::Formatted(
            _("no configuration folder to publish %s in: set HOME or XDG_CONFIG_HOME"),
            comName.c_str()));
    }
    const fs::path folder = *directory;
    const fs::path link = folder / comName;
    const std::string target =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(deviceFd);
    if (link == link_ && target == target_) return;
    fs::create_directories(folder);
    const MapLock lock(folder);
    if (!replace) {
        if (const std::string why = WhyEntryIsTaken(link); !why.empty()) throw EntryTaken(why);
    }
    const fs::path previousLink = link_;
    const std::string previousTarget = target_;
    Place(link, target);
    if (!previousLink.empty() && previousLink != link) RemoveIfOurs(previousLink, previousTarget);
}

void PortMapEntry::Unplug() {
    if (link_.empty()) return;
    try {
        Place(link_, target_ + std::string(kUnplugged));
    } catch (const fs::filesystem_error&) {
        // The entry stays as it was: it stops resolving when the terminal closes.
    }
}

void PortMapEntry::Place(const fs::path& link, const std::string& target) {
    // Made under a private name and renamed into place, so a reader never finds the name
    // missing while a stale link is replaced.
    const fs::path temporary =
        link.parent_path() / ("." + link.filename().string() + ".new" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fs::create_symlink(target, temporary);
    fs::rename(temporary, link);
    link_ = link;
    target_ = target;
}

void PortMapEntry::Remove() {
    if (link_.empty()) return;
    {
        const MapLock lock(link_.parent_path());
        RemoveIfOurs(link_, target_);
    }
    link_.clear();
    target_.clear();
}

}  // namespace sim
