#pragma once
// What a name in the port box leads to, for its tooltip and its accessible description, so a
// user can tell which adapter a COM name is before connecting.

#include "platform/afx/cstring.h"

namespace timerlink {

// One line each: the device path ("/dev/ttyUSB0"); for a USB device its maker and product
// and serial number, as far as it names them; the stable /dev/serial/by-id/ name when udev
// made one. "no device" when the name leads to no port that is there, and an empty text for
// an empty name. Opens nothing.
CString DescribePort(const CString& portName);

}  // namespace timerlink
