#pragma once
// The one look through the machine's descriptors for those that lead to a device: every
// process this user may inspect (/proc/<pid>/fd), each descriptor's link read once. Programs
// ask it who else holds a port; the simulator asks it which hosts hold its line.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/comm/device_node.h"
#include "platform/comm/system_roots.h"

namespace comm {

// A device as the look seeks it: its node, and its path as the kernel names it in a
// descriptor's link, the node's canonical path (/dev/ttyUSB0 for a link under
// /dev/serial/by-id, /dev/pts/3). Only descriptors whose link names that path, or the master
// multiplexer, are looked at more closely, and still only those on the same node count: a
// /dev/pts/3 of another container's devpts is another device.
struct SoughtDevice {
    DeviceNode node;
    std::string path;
};

// `path` with every link along it followed, as the kernel names the file it leads to; `path`
// itself when that cannot be told.
std::string CanonicalPath(const std::string& path);

// The device `path` leads to, by way of links; nothing when it leads to no character device.
std::optional<SoughtDevice> SeekDevice(const std::string& path);

// How a descriptor leads to the device: it has the device open, or it is the master of the
// pseudo-terminal the device is the slave of (its far end).
enum class Lead { kDevice, kFarEnd };

struct HeldBy {
    pid_t pid = 0;
    int fd = -1;
    Lead lead = Lead::kDevice;
};

// Returns whether to go on through the same process's descriptors.
using HolderVisit = std::function<bool(const HeldBy&)>;

// Calls `visit` for each descriptor that leads to `device`, process by process as `roots.proc`
// lists them, passing by the process `passedBy` (0 for none).
void VisitHolders(const SoughtDevice& device, const SystemRoots& roots, pid_t passedBy,
                  const HolderVisit& visit);

}  // namespace comm
