/*
 * Turns a failure, with what was seen when it happened, into the text both programs show: a first
 * line and, under it, a cause line when one can be seen. Tell builds each text from its Failure;
 * failures to open or hear the port ask the cause finders, through the given view, while failures
 * past the first reply carry only a first line.
 */
#include "link/failure.h"

#include <cstring>

#include "link/port_holder.h"
#include "platform/basics/translation.h"

namespace timerlink {

// The line end is added only when there is a cause, so a lone first line never ends in an empty
// line.
CString FailureText::Lines(const char* lineEnd) const {
    if (cause.IsEmpty()) return firstLine;
    return firstLine + lineEnd + cause;
}

Failure Unanswered(bool strayBytes) {
    return strayBytes ? Failure::NoReplyLine : Failure::NoAnswer;
}

// One "not responding" line is shared by four failures, which differ only in the cause line
// beneath it.
FailureText Tell(const FailureCase& failed, const CString& portName, const SystemView& view) {
    const CString notResponding(basics::Formatted(_("Timer not responding on %s"), portName.GetString()));
    switch (failed.failure) {
        case Failure::PortBusy:
            return {CString(_("Port is already in use by another process")),
                    HolderLine(failed.holder)};
        case Failure::PermissionDenied: {
            // On Linux a refused open is a matter of the device's owner, group and bits.
            CString firstLine;
            firstLine.Format(_("Permission denied on %s."), portName.GetString());
            return {firstLine, CauseOfRefusal(portName, view)};
        }
        case Failure::NoSuchPort:
            return {notResponding, CauseOfAbsence(portName, view)};
        case Failure::CannotOpen:
            // The system's own words: none of the causes looked for explains it.
            return {CString(basics::Formatted(_("Could not open %s: %s"),
                                              PortWithDevice(portName).GetString(),
                                              std::strerror(failed.systemError))),
                    CString()};
        case Failure::NotSerial:
            // Whatever refuses line settings is no serial line; nothing more is known of it.
            return {notResponding, CString()};
        case Failure::NoAnswer:
            return {notResponding, CauseOfSilence(portName, view)};
        case Failure::NoReplyLine:
            return {notResponding, CauseOfNoise(portName, view)};
        case Failure::SetupNotConfirmed:
            return {CString(_("Could not put timer into setup mode!")), CString()};
        case Failure::LanesNotSet:
            return {CString(_("Error setting lanes!")), CString()};
        // LineLost leaves the switch and uses portName as given, which its callers have already
        // named with its device.
        case Failure::LineLost:
            break;
    }
    return {CString(basics::Formatted(_("The connection to %s was lost."), portName.GetString())),
            CString()};
}

// The case has no errno and no holder, so it suits the failures that need neither.
FailureText Tell(Failure failure, const CString& portName, const SystemView& view) {
    return Tell(FailureCase{failure, 0, std::nullopt}, portName, view);
}

}  // namespace timerlink
