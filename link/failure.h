#pragma once
// Every failure both programs tell, and the one text that tells it: the window's own message
// as the first line, and under it the line that says why or who, when that can be seen. The
// window shows the lines in its message box, zelvora-cli writes them to stderr.

#include "link/cause_finder.h"
#include "link/serial_line.h"
#include "platform/afx/cstring.h"

namespace timerlink {

enum class Failure {
    PortBusy,           // another process holds the port
    PermissionDenied,   // this user may not open it
    NoSuchPort,         // nothing is behind the name
    CannotOpen,         // an open failure none of the above explains
    NotSerial,          // it opened, but refused a serial line's settings
    NoAnswer,           // a serial line, but nothing answered
    NoReplyLine,        // a serial line, and bytes came, but they made no reply
    SetupNotConfirmed,  // the timer answered, but did not confirm setup mode
    LanesNotSet,        // the lanes setter was not echoed
};

struct FailureText {
    CString firstLine;
    CString cause;  // empty when nothing more can be seen

    // The lines joined by `lineEnd`: "\r\n" in a message box.
    CString Lines(const char* lineEnd) const;
};

// `systemError` is the system's errno behind a CannotOpen.
FailureText Tell(Failure failure, const CString& portName, const SystemView& view = {},
                 int systemError = 0);

// A serial line where no timer answered: whether any bytes came tells which failure it is.
Failure Unanswered(bool strayBytes);

// The failure behind an open that did not succeed.
Failure OpenFailure(OpenResult result);

// The line went away while connected; `port` as PortWithDevice named it at the connect.
FailureText TellLineLost(const CString& port);

}  // namespace timerlink
