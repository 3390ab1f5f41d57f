#pragma once
// Who holds a busy port, so that the user knows which program to close.

#include "platform/afx/cstring.h"

namespace timerlink {

// "Held by NAME (process PID)." for the process that holds the port, found from its lock file
// or its open descriptor; empty when no holder can be seen (another user's program).
CString HolderLine(const CString& portName);

}  // namespace timerlink
