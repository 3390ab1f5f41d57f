/*
 * Formats the holder that a failed open saw into one translated line, or an empty text when no
 * holder was seen.
 */
#include "link/port_holder.h"
#include "platform/basics/translation.h"

namespace timerlink {

CString HolderLine(const std::optional<comm::DeviceHolder>& holder) {
    if (!holder) return CString();
    CString line;
    line.Format(_("Held by %s (process %d)."), holder->command.c_str(), static_cast<int>(holder->pid));
    return line;
}

}  // namespace timerlink
