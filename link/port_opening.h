#pragma once
// From a port name to an open port, or to the failure that tells why not, with what the open
// saw (the kernel's error, the holder) kept for the telling.

#include <string>

#include "link/failure.h"
#include "platform/afx/cstring.h"
#include "platform/comm/comm.h"

namespace timerlink {

struct PortOpening {
    HANDLE handle = INVALID_HANDLE_VALUE;
    FailureCase failed;  // when the handle is invalid
    std::string device;  // what the name led to, when it opened

    bool Opened() const { return handle != INVALID_HANDLE_VALUE; }
};

// Opens "\\.\<name>" exclusively. A port that is not there, or that leads nowhere a timer can
// be, fails as NoSuchPort; one this user may not open as PermissionDenied.
PortOpening OpenPort(const CString& portName);

}  // namespace timerlink
