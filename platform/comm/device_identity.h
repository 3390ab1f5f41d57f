#pragma once
// Who made the device behind a port and the stable name udev gave it, read from sysfs and
// /dev/serial/by-id without opening the device: what a user needs to tell two adapters apart.

#include <string>

#include "platform/comm/system_roots.h"

namespace comm {

struct DeviceIdentity {
    // The USB device the terminal belongs to, as its descriptors name it; each empty when the
    // device does not say, and all empty for a terminal that is no USB device's.
    std::string manufacturer;
    std::string product;
    std::string serial;
    // /dev/serial/by-id/<entry> leading to the device; empty when udev made none.
    std::string stableName;
    // The terminal belongs to a USB device, whether or not that device names itself.
    bool usb = false;
};

// What is known of the character device at `path` (a path under /dev as the port map or the
// built-in names give it); all empty when it is no character device.
DeviceIdentity IdentifyDevice(const std::string& path, const SystemRoots& roots);

}  // namespace comm
