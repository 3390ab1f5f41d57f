#pragma once
// A record of the conversation on the line, for whoever helps a user whose timer misbehaves.
//
// Off unless a program starts it (zelvora-cli --trace FILE) or the environment names a file
// (ZELVORA_TRACE=FILE, which is how the window is traced). The serial link records into it;
// nothing above the link knows it is there. Each record is formatted and written after its
// exchange has ended, never while a reply is awaited, so tracing does not move the timing
// of the line by more than the few microseconds it takes to stamp a time.
//
// The file is appended to, one line per event:
//
//   zelvora-cli 1.23 on COM9 (/dev/pts/3)
//        1.204 ms  sent  "V"
//        4.377 ms  read  "ZELVORA TIMER ZT-6 SIXLANE\r\n"
//     2006.511 ms  read  (no reply within 2 s)
//
// Times are milliseconds since the run began, to the microsecond. Bytes are quoted with CR,
// LF, backslash, quote and every byte outside printable ASCII escaped.

#include <string>

namespace timerlink {

// Starts appending the trace to `path` for the rest of the run, replacing any trace started
// earlier. `program` names the program in the header lines. Returns false, traces nothing
// and says why in `why` when given, when the file cannot be opened for appending or is
// neither a regular file nor a terminal: the file is opened without waiting, so that a FIFO
// nobody reads (or a device that blocks) cannot hold the program, and the port with it.
bool StartLineTrace(const std::string& path, const std::string& program,
                    std::string* why = nullptr);

// Ends the trace and closes its file.
void StopLineTrace();

// The environment variable that starts the trace when no program started it.
inline constexpr const char* kTraceVariable = "ZELVORA_TRACE";

}  // namespace timerlink
