/*
 * Pairs a node's device number with the file system that holds it, and treats two nodes as one
 * device when their numbers match, also requiring the same devpts instance for pseudo-terminal
 * slaves.
 */
#include "platform/comm/device_node.h"

#include <sys/sysmacros.h>

namespace comm {
namespace {

// UNIX98 pseudo-terminal slaves use majors 136 to 143.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

}  // namespace

DeviceNode NodeOf(const struct stat& info) {
    return {info.st_rdev, info.st_dev};
}

bool IsPseudoTerminalSlave(dev_t device) {
    return major(device) >= kFirstPtySlaveMajor && major(device) <= kLastPtySlaveMajor;
}

bool SameDevice(const DeviceNode& a, const DeviceNode& b) {
    if (a.device != b.device) {
        return false;
    }
    // Two /dev/pts/0 nodes from different devpts instances share a device number but not a file
    // system, so they differ.
    return !IsPseudoTerminalSlave(a.device) || a.fileSystem == b.fileSystem;
}

}  // namespace comm
