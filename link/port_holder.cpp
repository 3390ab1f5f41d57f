#include "link/port_holder.h"

#include <string>

#include "platform/comm/device_holders.h"

namespace timerlink {

CString HolderLine(const CString& portName) {
    std::string name(portName.Text());
    if (name.rfind("\\\\.\\", 0) == 0) name.erase(0, 4);
    const auto holder = comm::FindPortHolder(name);
    if (!holder) return CString();
    CString line;
    line.Format("Held by %s (process %d).", holder->command.c_str(), static_cast<int>(holder->pid));
    return line;
}

}  // namespace timerlink
