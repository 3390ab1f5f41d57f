// The set of open ports, so that stale handles are recognised rather than dereferenced.

#include <mutex>
#include <unordered_map>

#include "platform/comm/last_error.h"
#include "platform/comm/port_descriptor.h"
#include "platform/comm/serial_port.h"

namespace comm {
namespace {

// One lock covers every lookup, insertion and removal in the table.
std::mutex table_mutex;
std::unordered_map<SerialPort*, std::unique_ptr<SerialPort>>& Table() {
    // Allocated once and never freed, so the table is never destroyed at exit while a late call
    // could still look in it.
    static auto* table = new std::unordered_map<SerialPort*, std::unique_ptr<SerialPort>>;
    return *table;
}

}  // namespace

// The handle is the port's own address, the key it is filed under; the table owns the port until
// ReleasePort hands it out.
HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
    std::lock_guard lock(table_mutex);
    SerialPort* raw = port.get();
    Table().emplace(raw, std::move(port));
    return raw;
}

SerialPort* FindPort(HANDLE handle) {
    std::lock_guard lock(table_mutex);
    auto found = Table().find(handle);
    if (found == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

int DescriptorOf(HANDLE handle) {
    std::lock_guard lock(table_mutex);
    auto found = Table().find(handle);
    return found != Table().end() ? found->second->fd : -1;
}

std::unique_ptr<SerialPort> ReleasePort(HANDLE handle) {
    std::lock_guard lock(table_mutex);
    auto found = Table().find(handle);
    if (found == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Moved out before the erase, so the port survives for the caller to close.
    auto port = std::move(found->second);
    Table().erase(found);
    return port;
}

}  // namespace comm
