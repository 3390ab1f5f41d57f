#pragma once
// The byte-level link to the timer: finding ports, opening and configuring one, writing a
// command and reading one reply line. Knows nothing of what the commands mean.

#include <vector>

#include "platform/afx/cstring.h"
#include "platform/comm/comm.h"

namespace timerlink {

// A reply line of more bytes than this before its line feed, carriage returns included, is
// abandoned and reads as no answer.
inline constexpr int kMaxReplyLength = 1024;

// No read of one reply line lasts longer than this, however the bytes trickle in: a line not
// ended by then reads as no answer, and what arrives later starts the next reply.
inline constexpr DWORD kMaxReplyMs = 4000;

// Every port from COM1 to COM255 that exists, busy ones and ones this user may not open
// included, in probe order. Opens nothing.
std::vector<CString> DiscoverPorts();

enum class OpenResult { Opened, Busy, Absent, Denied };

// Opens "\\.\<name>" exclusively. Denied: the port exists but this user may not open it.
OpenResult OpenPort(const CString& portName, HANDLE& handle);

// 9600 baud, 8N1, DTR raised, no flow control, one-byte reads with a 2 s limit.
// Returns false when the handle is not a serial port.
bool ConfigurePort(HANDLE port);

// How the reading of a reply line ended.
enum class LineEnd {
    Complete,  // a line feed arrived
    Silent,    // the read limit passed with nothing more
    Overlong,  // more than kMaxReplyLength bytes without a line feed
    TooSlow,   // bytes kept coming, but no line feed within kMaxReplyMs
    Lost,      // the kernel reports the device gone (or the handle is not open)
};

struct ReplyLine {
    CString text;  // every CR dropped, no LF; empty unless the line is Complete
    LineEnd end = LineEnd::Complete;
};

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
