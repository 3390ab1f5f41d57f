#pragma once
// What a device node is, decided from what the kernel publishes (sysfs, procfs) and never by
// opening it: opening a serial port raises DTR on real adapters, and a flush or a read on a
// terminal someone else uses takes their bytes.

#include <sys/types.h>

#include <string>

#include "platform/comm/device_node.h"
#include "platform/comm/system_roots.h"

namespace comm {

// The kernel's own name of a character device (ttyS0, ttyUSB0), from sysfs; empty when sysfs
// does not list it (pseudo-terminals, devices of a driver without a sysfs class).
std::string KernelDeviceName(dev_t device, const SystemRoots& roots);

// A terminal line of any kind (a serial port, a pseudo-terminal, a virtual console), told
// from the kernel's device class without opening it.
bool IsTerminalNode(dev_t device, const SystemRoots& roots);

// A built-in UART slot (ttyS*, ttyAMA*) that the serial core reports with no UART behind it
// (type 0, or no type at all). Such nodes exist on every PC whether or not there is a port.
bool IsEmptyUartSlot(dev_t device, const SystemRoots& roots);

// The controlling terminal of this process (also as /dev/tty) or a terminal on one of its
// standard streams: the user's own session, never a line to a timer. `path` is the node the
// device was found at.
bool IsOwnTerminal(const std::string& path, const DeviceNode& device, const SystemRoots& roots);

// The kernel's console: /dev/console, or a terminal /sys/class/tty/console/active lists (tty0
// there stands for whichever virtual console is in front). The kernel writes its messages to
// it and a login may run on it: never a line to a timer.
bool IsSystemConsole(dev_t device, const SystemRoots& roots);

// Whether the path leads to a port that is there: a character device that is not an empty
// UART slot, not the system console and not this process's own terminal. Busy ports and
// ports this user may not open are there too.
bool IsPresentPort(const std::string& path, const SystemRoots& roots);

}  // namespace comm
