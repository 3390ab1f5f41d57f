// Opening and closing a port: name resolution, the device checks and exclusive access, and
// leaving the line as it was found.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/comm/comm.h"
#include "platform/comm/device_checks.h"
#include "platform/comm/device_holders.h"
#include "platform/comm/errno_map.h"
#include "platform/comm/last_error.h"
#include "platform/comm/port_map.h"
#include "platform/comm/serial_port.h"

namespace comm {
namespace {

constexpr std::string_view kDevicePrefix = R"(\\.\)";

HANDLE FailOpen(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

HANDLE FailOpenAndClose(int fd, DWORD code) {
    ::close(fd);
    return FailOpen(code);
}

// Without privileges the kernel refuses to open a device someone marked exclusive; root gets
// in, and must then see the mark and back off.
bool MarkedExclusive(int fd) {
    int marked = 0;
    return ::ioctl(fd, TIOCGEXCL, &marked) == 0 && marked != 0;
}

// Another program using the port keeps it, as on Windows; taking it anyway would also take
// its unread bytes in the flush that follows. Looked at once the device is open: a device
// someone else has open sees no line change from a further open or close. A mark left by a
// holder that is gone since (a pseudo-terminal outlives its users) holds nobody off.
DWORD CheckNobodyElseUses(int fd, const DeviceNode& device, const SystemRoots& roots) {
    if (!OtherHolders(device, roots).empty()) {
        return ERROR_SHARING_VIOLATION;
    }
    if (MarkedExclusive(fd) && OpenElsewhere(device, roots)) {
        return ERROR_SHARING_VIOLATION;
    }
    return 0;
}

// Share mode 0 is exclusive against everyone. TIOCEXCL alone does not stop root, so an
// advisory lock on the device backs it; any other share mode takes a shared lock, which
// still collides with an exclusive holder.
DWORD TakeDevice(int fd, DWORD shareMode, bool& exclusive) {
    const int kind = shareMode == 0 ? LOCK_EX : LOCK_SH;
    if (::flock(fd, kind | LOCK_NB) != 0) {
        return ErrorFromOpenErrno(errno);
    }
    // Not every character device is a terminal (/dev/null is not); those go without it.
    exclusive = shareMode == 0 && ::ioctl(fd, TIOCEXCL) == 0;
    return 0;
}

// Restoring the settings while a last command is still going out would send its tail at the
// found speed; a short command leaves the UART within milliseconds, so the wait is bounded.
void LetOutputLeave(int fd) {
    constexpr auto kLimit = std::chrono::milliseconds(200);
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    int pending = 0;
    while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace
}  // namespace comm

HANDLE CreateFileA(LPCSTR lpFileName, DWORD /*dwDesiredAccess*/, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
    using namespace comm;
    // A device is only ever opened, never created; every open is for reading and writing.
    if (lpFileName == nullptr || dwCreationDisposition != OPEN_EXISTING) {
        return FailOpen(ERROR_INVALID_PARAMETER);
    }
    std::string_view name = lpFileName;
    if (name.starts_with(kDevicePrefix)) {
        name.remove_prefix(kDevicePrefix.size());
    }
    const auto device = ResolvePortName(std::string(name));
    if (!device) {
        return FailOpen(ERROR_FILE_NOT_FOUND);
    }
    // Checked before opening so that nothing else (a FIFO, a file) is ever opened.
    struct stat info {};
    if (::stat(device->c_str(), &info) != 0) {
        return FailOpen(ErrorFromOpenErrno(errno));
    }
    const SystemRoots& roots = CurrentSystemRoots();
    // The user's own terminal is nobody's timer: it is refused before it is even opened.
    if (!S_ISCHR(info.st_mode) || IsOwnTerminal(*device, NodeOf(info), roots)) {
        return FailOpen(ERROR_FILE_NOT_FOUND);
    }
    // No controlling terminal, and no wait for carrier on adapters that would block here.
    const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FailOpen(ErrorFromOpenErrno(errno));
    }
    // The name may have led elsewhere by the time it was opened.
    const DeviceNode checked = NodeOf(info);
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !SameDevice(NodeOf(info), checked)) {
        return FailOpenAndClose(fd, ERROR_FILE_NOT_FOUND);
    }
    if (dwShareMode == 0 && ::isatty(fd) == 1) {
        if (const DWORD error = CheckNobodyElseUses(fd, NodeOf(info), roots); error != 0) {
            return FailOpenAndClose(fd, error);
        }
    }
    bool exclusive = false;
    if (const DWORD error = TakeDevice(fd, dwShareMode, exclusive); error != 0) {
        return FailOpenAndClose(fd, error);
    }
    auto port = std::make_unique<SerialPort>();
    if (termios found{}; ::tcgetattr(fd, &found) == 0) {
        port->found_settings = found;
    }
    // A freshly opened serial port holds nothing from before it was opened; a pseudo-terminal
    // would still hold what its last user left unread. Nobody else has it open (see above),
    // so nobody's bytes are lost.
    if (exclusive) {
        ::tcflush(fd, TCIOFLUSH);
    }
    port->fd = fd;
    port->device = *device;
    port->exclusive = exclusive;
    return AdoptPort(std::move(port));
}

BOOL CloseHandle(HANDLE hObject) {
    using namespace comm;
    const auto port = ReleasePort(hObject);
    if (!port) {
        return FALSE;
    }
    if (port->found_settings) {
        LetOutputLeave(port->fd);
        ::tcsetattr(port->fd, TCSANOW, &*port->found_settings);
    }
    if (port->exclusive) {
        // The flag lives on the terminal, not on our descriptor: leave it as we found it.
        ::ioctl(port->fd, TIOCNXCL);
    }
    ::close(port->fd);  // also drops the advisory lock
    return TRUE;
}
