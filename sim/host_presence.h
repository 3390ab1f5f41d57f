#pragma once
// Who has the terminal's device open, from what the kernel reports: opens and closes of the
// device node (inotify), and which descriptors lead to it (/proc). The reports alone cannot
// be counted: the kernel merges a report with an identical one still unread, so two programs
// opening together read as one open. Each batch of reports is therefore taken together with
// the descriptors that hold the device once it was read.

#include <set>
#include <string>
#include <vector>

#include "platform/comm/holder_scan.h"

namespace sim {

enum class DeviceEvent { Opened, Closed };

// The kernel's reports of opens and closes of one device node.
class DeviceWatch {
  public:
    // Watches the device. Without inotify there is nothing to watch: Fd() is -1.
    explicit DeviceWatch(const std::string& device);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    int Fd() const { return fd_; }  // readable when reports are queued
    // The reports queued so far, in the order they happened; none when nothing is queued.
    std::vector<DeviceEvent> Read();

  private:
    int fd_ = -1;
};

// The descriptors ("pid/fd") of every process that have `device` open, but `ownFd` of this
// process, as the holder scan the programs use sees them (holder_scan.h).
std::set<std::string> DeviceHolders(const comm::SoughtDevice& device, int ownFd);

// A host's session on the line begins when a program opens the device while nobody has it,
// and ends when the last descriptor that held it then is closed. A second program that opens
// it meanwhile (finds it taken and lets go) neither begins nor ends one. Nor can the same
// descriptor stand for two sessions: a close followed by an open among the reports ends the
// one and begins the next, for a program that reconnects gets the number it had.
class HostSessions {
  public:
    enum class Step { Began, Ended };
    // One batch of reports, in order, and the holders once they were read: the sessions that
    // ended and began, in order.
    std::vector<Step> Apply(const std::vector<DeviceEvent>& reports,
                            const std::set<std::string>& holders);
    bool Present() const { return !holders_.empty(); }

  private:
    std::set<std::string> holders_;  // as at the last batch
    bool lastWasClose_ = false;      // an open in the next batch is then a next host's
};

}  // namespace sim
