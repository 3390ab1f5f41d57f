#pragma once
// Opening a port with everything the open learned kept together: the handle, or the code the
// program sees, the kernel's own errno behind it and who else was seen holding the device.
// CreateFileA is this call with the details folded into the calling thread's last error; a
// caller that tells the user why an open failed takes them from here, where they were seen,
// instead of asking the system a second time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm/comm.h"
#include "platform/comm/device_holders.h"

namespace comm {

struct PortOpening {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;      // the ERROR_* code of a failed open, 0 when it opened
    int systemError = 0;  // the kernel's errno behind a failure, 0 when the kernel gave none
    // For a busy port: the process a lock file names, else the first other process seen with
    // the device open. The machine's descriptors are looked through once, before the open.
    std::optional<DeviceHolder> holder;
    // The device that was opened, as the name led to it; empty when nothing opened.
    std::string device;

    bool Opened() const { return handle != INVALID_HANDLE_VALUE; }
};

// Opens the port NAME ("\\.\NAME", a port-map name or a /dev path) for reading and writing,
// exclusively when `share_mode` is 0, as CreateFileA does.
PortOpening OpenPortDevice(std::string_view name, DWORD share_mode);

}  // namespace comm
