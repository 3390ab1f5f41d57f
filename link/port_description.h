#pragma once
// What a port name leads to, told the same way wherever a port is shown: the port box's
// tooltip and accessible description, zelvora-cli's port list and its "Port:" line. A user can
// tell which adapter a COM name is before connecting.

#include <string>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/comm/device_identity.h"

namespace timerlink {

struct PortDescription {
    // The device the name reaches now, links followed (/dev/ttyUSB0 also for a by-id path);
    // empty when no port is there.
    std::string device;
    // For a USB device its maker, product, serial number and udev's stable name.
    comm::DeviceIdentity identity;

    bool Present() const { return !device.empty(); }
    // "FTDI FT232R USB UART, serial number A50285BI", or as much of it as the device tells;
    // empty when it tells nothing.
    std::string MakerLine() const;
    // One line each, as far as known: the device, the maker line, the stable name.
    std::vector<std::string> Lines() const;
};

// Opens nothing.
PortDescription DescribePortName(const std::string& portName);
// The same for a device already found (the one a session opened), without looking the name up
// again.
PortDescription DescribeDevice(const std::string& device);

// The description as the port box shows it, one line each; "no device" when the name leads to
// no port that is there, and an empty text for an empty name.
CString DescribePort(const CString& portName);

}  // namespace timerlink
