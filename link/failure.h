#pragma once
// Every failure both programs tell, and the one text that tells it: the window's own message
// as the first line, and under it the line that says why or who, when that can be seen. The
// window shows the lines in its message box, zelvora-cli writes them to stderr.

#include <optional>

#include "link/cause_finder.h"
#include "platform/afx/cstring.h"
#include "platform/comm/device_holders.h"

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
    LineLost,           // the kernel reported the line gone while connected
};

// A failure with what was seen when it happened, so that telling it asks the system nothing
// a second time.
struct FailureCase {
    Failure failure = Failure::NoSuchPort;
    int systemError = 0;                       // the kernel's errno behind a CannotOpen
    std::optional<comm::DeviceHolder> holder;  // who holds a busy port, as the open saw it
};

struct FailureText {
    CString firstLine;
    CString cause;  // empty when nothing more can be seen

    // The lines joined by `lineEnd`: "\r\n" in a message box.
    CString Lines(const char* lineEnd) const;
};

// `portName` as the user gave it; for LineLost, the port as PortWithDevice named it at the
// connect, since a lost line may have taken its device along.
FailureText Tell(const FailureCase& failed, const CString& portName, const SystemView& view = {});
FailureText Tell(Failure failure, const CString& portName, const SystemView& view = {});

// A serial line where no timer answered: whether any bytes came tells which failure it is.
Failure Unanswered(bool strayBytes);

}  // namespace timerlink
