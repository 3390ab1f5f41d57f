#pragma once
// The line under "Port is already in use by another process" that names who holds the port.

#include <optional>

#include "platform/afx/cstring.h"
#include "platform/comm/device_holders.h"

namespace timerlink {

// "Held by NAME (process PID)."; empty when no holder was seen.
CString HolderLine(const std::optional<comm::DeviceHolder>& holder);

}  // namespace timerlink
