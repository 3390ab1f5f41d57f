#include "sim/host_presence.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace sim {

DeviceWatch::DeviceWatch(const std::string& device) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, device.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        close(fd_);
        fd_ = -1;
    }
}

DeviceWatch::~DeviceWatch() {
    if (fd_ >= 0) close(fd_);
}

std::vector<DeviceEvent> DeviceWatch::Read() {
    std::vector<DeviceEvent> events;
    if (fd_ < 0) return events;
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & IN_OPEN) events.push_back(DeviceEvent::Opened);
            if (event.mask & IN_CLOSE) events.push_back(DeviceEvent::Closed);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return events;
}

std::set<std::string> DeviceHolders(const std::string& device, int ownFd,
                                    const std::string& procRoot) {
    namespace fs = std::filesystem;
    const std::string self = std::to_string(getpid());
    const std::string own = std::to_string(ownFd);
    std::set<std::string> holders;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator(procRoot, error)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;  // a process gone meanwhile, or not ours to look into
        for (const fs::directory_entry& fd :
             fs::directory_iterator(process.path() / "fd", unreadable)) {
            const std::string number = fd.path().filename().string();
            if (pid == self && number == own) continue;
            std::error_code gone;
            if (fs::read_symlink(fd.path(), gone).string() == device) {
                holders.insert(pid + "/" + number);
            }
        }
    }
    return holders;
}

std::vector<HostSessions::Step> HostSessions::Apply(const std::vector<DeviceEvent>& reports,
                                                    const std::set<std::string>& holders) {
    bool opened = false;
    bool reopened = false;  // an open after a close
    bool closed = lastWasClose_;
    for (const DeviceEvent report : reports) {
        if (report == DeviceEvent::Closed) closed = true;
        if (report == DeviceEvent::Opened) {
            opened = true;
            reopened = reopened || closed;
        }
    }
    if (!reports.empty()) lastWasClose_ = reports.back() == DeviceEvent::Closed;

    bool stayed = false;  // a descriptor of the session is still there
    for (const std::string& holder : holders_) stayed = stayed || holders.contains(holder);
    std::vector<Step> steps;
    bool present = !holders_.empty();
    if (present && (!stayed || reopened)) {
        steps.push_back(Step::Ended);
        present = false;
    }
    // A host that came and went between two looks had a session too.
    const bool came = holders_.empty() ? opened : reopened;
    if (!present && (!holders.empty() || came)) {
        steps.push_back(Step::Began);
        present = true;
    }
    if (present && holders.empty()) steps.push_back(Step::Ended);
    holders_ = holders;
    // A close that ended a session here cannot end the next one too.
    if (!steps.empty()) lastWasClose_ = false;
    return steps;
}

}  // namespace sim
