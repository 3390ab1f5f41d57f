#include "link/port_opening.h"

#include <string>

#include "link/line_trace_record.h"
#include "platform/comm/port_map.h"
#include "platform/comm/port_opening.h"

namespace timerlink {
namespace {

comm::PortOpening OpenDevice(const CString& portName) {
    return comm::OpenPortDevice(std::string("\\\\.\\") + std::string(portName.Text()), 0);
}

FailureCase Classify(const comm::PortOpening& opening) {
    FailureCase failed;
    failed.holder = opening.holder;
    switch (opening.error) {
        case ERROR_ACCESS_DENIED:
            failed.failure = Failure::PermissionDenied;
            break;
        case ERROR_GEN_FAILURE:
        case ERROR_SHARING_VIOLATION:
            failed.failure = Failure::PortBusy;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_PARAMETER:
            failed.failure = Failure::NoSuchPort;
            break;
        default:
            // Only a failure the kernel explained in its own words is told as such.
            failed.failure = opening.systemError != 0 ? Failure::CannotOpen : Failure::NoSuchPort;
            failed.systemError = opening.systemError;
            break;
    }
    return failed;
}

const char* TraceFailure(const PortOpening& opening) {
    if (opening.Opened()) return "";
    switch (opening.failed.failure) {
        case Failure::PortBusy:
            return "busy";
        case Failure::PermissionDenied:
            return "permission denied";
        case Failure::CannotOpen:
            return "could not open";
        default:
            break;
    }
    return "absent";
}

void TraceOpen(const CString& portName, const PortOpening& opening) {
    if (!trace::Active()) return;
    const auto device = opening.Opened() ? std::optional<std::string>(opening.device)
                                         : comm::ResolvePortName(std::string(portName.Text()));
    trace::RecordOpen(portName.Text(), device ? *device : "no device", TraceFailure(opening));
}

}  // namespace

PortOpening OpenPort(const CString& portName) {
    comm::PortOpening opening = OpenDevice(portName);
    // Of two runs that start together, the one turned away can find the other gone already,
    // a short run on a quick timer: with no holder seen to name, it takes the port after the
    // other instead of being refused for nobody. Once: a holder it cannot see stays a holder.
    if (!opening.Opened() && !opening.holder && Classify(opening).failure == Failure::PortBusy)
        opening = OpenDevice(portName);
    PortOpening result;
    result.handle = opening.handle;
    result.device = opening.device;
    if (!opening.Opened()) result.failed = Classify(opening);
    TraceOpen(portName, result);
    return result;
}

}  // namespace timerlink
