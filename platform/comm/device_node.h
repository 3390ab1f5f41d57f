#pragma once
// Which device a node or an open descriptor stands for. A device number names a device on
// the whole machine, except for pseudo-terminal slaves: each devpts instance (one per
// container) numbers its own from 0, so another container's /dev/pts/0 carries the same
// device number as ours. For those the instance, the node's file system, is part of it.

#include <sys/stat.h>
#include <sys/types.h>

namespace comm {

struct DeviceNode {
    dev_t device = 0;      // st_rdev
    dev_t fileSystem = 0;  // st_dev of the node: the devpts instance for a pseudo-terminal
};

DeviceNode NodeOf(const struct stat& info);

bool IsPseudoTerminalSlave(dev_t device);

bool SameDevice(const DeviceNode& a, const DeviceNode& b);

}  // namespace comm
