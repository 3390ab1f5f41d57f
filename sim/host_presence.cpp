#include "sim/host_presence.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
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

std::set<std::string> DeviceHolders(const comm::SoughtDevice& device, int ownFd) {
    const pid_t self = getpid();
    std::set<std::string> holders;
    // The machine's own /proc, whatever a test has the programs' calls look at.
    comm::VisitHolders(device, comm::SystemRoots{}, /*passedBy=*/0, [&](const comm::HeldBy& held) {
        if (held.lead == comm::Lead::kDevice && !(held.pid == self && held.fd == ownFd)) {
            holders.insert(std::to_string(held.pid) + "/" + std::to_string(held.fd));
        }
        return true;
    });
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
