#pragma once
// Who else has a device open. Windows refuses to open a port another program holds; on Linux
// only a lock or TIOCEXCL would say so, and many terminal programs set neither, so the
// descriptors of every process this user may inspect are looked at (holder_scan.h), and the
// lock files serial programs leave (LCK..<device>) name a holder we cannot inspect.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/comm/holder_scan.h"
#include "platform/comm/system_roots.h"

namespace comm {

struct DeviceHolder {
    pid_t pid = 0;
    std::string command;  // the process's command name, as /proc/<pid>/comm gives it
};

// Processes other than this one that have the device open, in process-id order. A process
// that holds the master of a pseudo-terminal is the far end of that line (the device, as a
// simulator is), not a rival user of the port, and is left out.
std::vector<DeviceHolder> OtherHolders(const SoughtDevice& device, const SystemRoots& roots);

// Whether any process other than this one has the device open, far ends included.
bool OpenElsewhere(const SoughtDevice& device, const SystemRoots& roots);

// The live process a lock file names for the device at `device_path` (/dev/ttyUSB0 is locked
// as LCK..ttyUSB0, /dev/pts/3 as LCK..pts_3), if any.
std::optional<DeviceHolder> LockFileHolder(const std::string& device_path,
                                           const SystemRoots& roots);

// The live process other than this one that the kernel's table of advisory locks (/proc/locks)
// names as holding a lock on the node `opened` describes (its st_dev and st_ino), if any: who holds
// a port whose lock was refused, also when it opened the port after the descriptors were looked
// through.
std::optional<DeviceHolder> AdvisoryLockHolder(const struct stat& opened, const SystemRoots& roots);

}  // namespace comm
