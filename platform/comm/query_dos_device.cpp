// Where a port name leads, without opening anything: the program lists its ports with this,
// so that listing them cannot disturb a port another program uses, reset a board through
// DTR, or flush the kernel console.

#include <cstring>
#include <string_view>

#include "platform/comm/comm.h"
#include "platform/comm/device_checks.h"
#include "platform/comm/last_error.h"
#include "platform/comm/port_map.h"
#include "platform/comm/system_roots.h"

DWORD QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax) {
    using namespace comm;
    if (lpDeviceName == nullptr || lpTargetPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto device = ResolvePortName(lpDeviceName);
    if (!device || !IsPresentPort(*device, CurrentSystemRoots())) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // A list of strings, each ending in NUL, the list ending in one more NUL.
    const std::size_t needed = device->size() + 2;
    if (ucchMax < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpTargetPath, device->c_str(), device->size() + 1);
    lpTargetPath[device->size() + 1] = '\0';
    return static_cast<DWORD>(needed);
}
