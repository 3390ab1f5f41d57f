#pragma once
// The kernel descriptor behind an open port, for a toolkit's main loop to watch (for the line
// hanging up while nothing is read or written). Reading and writing stay with the serial calls.

#include "platform/comm/comm.h"

namespace comm {

// The descriptor of the open port `handle`, or -1 when the handle is not an open port. The
// descriptor is the port's: it is closed with the handle.
int DescriptorOf(HANDLE handle);

}  // namespace comm
