#pragma once
// The byte-level link to the timer: finding ports, configuring an open one, writing a
// command and reading one reply line (port_opening.h opens one). Knows nothing of what the commands
// mean.

#include <vector>

#include "link/line_reader.h"
#include "platform/afx/cstring.h"
#include "platform/comm/comm.h"

namespace timerlink {

// Every port from COM1 to COM255 that exists, busy ones and ones this user may not open
// included, in probe order, then the user's own names from the port map (not COM names) that
// lead to a port that exists. Opens nothing.
std::vector<CString> DiscoverPorts();

// 9600 baud, 8N1, DTR raised, no flow control, one-byte reads with a 2 s limit.
// Returns false when the handle is not a serial port.
bool ConfigurePort(HANDLE port);

// Reads one reply line: bytes up to LF, every CR dropped. Empty when nothing (or not all of
// a line) arrived within the read limit, or the line outgrew its length or time bound.
ReplyLine ReadReplyLine(HANDLE port);
CString ReadLine(HANDLE port);

// Writes exactly the command's bytes (no terminator). False when not every byte went out.
bool WriteCommand(HANDLE port, const CString& command);

// Writes the command, then reads the reply line that follows. A command that could not be
// written gets no read: its reply is empty and Lost when the device is gone, else Silent.
ReplyLine SendForReply(HANDLE port, const CString& command);
CString SendCommand(HANDLE port, const CString& command);

}  // namespace timerlink
