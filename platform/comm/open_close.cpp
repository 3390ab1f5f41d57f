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
#include "platform/comm/device_node.h"
#include "platform/comm/errno_map.h"
#include "platform/comm/last_error.h"
#include "platform/comm/port_map.h"
#include "platform/comm/port_opening.h"
#include "platform/comm/serial_port.h"

namespace comm {
namespace {

constexpr std::string_view kDevicePrefix = R"(\\.\)";

PortOpening Refused(DWORD code, int system_error = 0) {
    PortOpening opening;
    opening.error = code;
    opening.systemError = system_error;
    return opening;
}

// A failure the kernel reported: its errno goes with the code, for the user to read.
PortOpening RefusedWithErrno(int err) {
    return Refused(ErrorFromOpenErrno(err), err);
}

PortOpening RefusedAndClosed(int fd, DWORD code) {
    ::close(fd);
    return Refused(code);
}

// Who to name for a port found busy: a lock file's process, else a holder seen before the open.
std::optional<DeviceHolder> NamedHolder(const SoughtDevice& device,
                                        const std::vector<DeviceHolder>& seen,
                                        const SystemRoots& roots) {
    if (auto holder = LockFileHolder(device.path, roots)) return holder;
    if (seen.empty()) return std::nullopt;
    return seen.front();
}

// The kernel drops a serial port's exclusive mark (TIOCEXCL) with the port's last close, so a
// mark on a port that nobody this process can see holds means a holder it cannot see (another
// user's program, another container): without privileges the kernel refuses the open anyway,
// root gets in and must back off. A pseudo-terminal keeps its mark for as long as its far end
// is open, also after whoever set it died: there a mark proves nothing and is passed by.
bool MarkedByAnUnseenHolder(int fd, const DeviceNode& device) {
    int marked = 0;
    return !IsPseudoTerminalSlave(device.device) && ::ioctl(fd, TIOCGEXCL, &marked) == 0 &&
           marked != 0;
}

// Share mode 0 is exclusive against everyone: an advisory lock on the device, which the kernel
// drops with the descriptor however the holder ends, and which stops root too. Any other
// share mode takes a shared lock, which still collides with an exclusive holder.
// Returns the errno of a failed lock, 0 when it was taken.
int LockDevice(int fd, DWORD shareMode) {
    const int kind = shareMode == 0 ? LOCK_EX : LOCK_SH;
    return ::flock(fd, kind | LOCK_NB) == 0 ? 0 : errno;
}

// TIOCEXCL besides the lock keeps out programs that take no lock, where the mark goes with
// the holder: on a serial port, not on a pseudo-terminal (see above).
bool MarkExclusive(int fd, const DeviceNode& device) {
    return !IsPseudoTerminalSlave(device.device) && ::ioctl(fd, TIOCEXCL) == 0;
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

comm::PortOpening comm::OpenPortDevice(std::string_view name, DWORD dwShareMode) {
    if (name.starts_with(kDevicePrefix)) {
        name.remove_prefix(kDevicePrefix.size());
    }
    const auto device = ResolvePortName(std::string(name));
    if (!device) {
        return Refused(ERROR_FILE_NOT_FOUND);
    }
    // Checked before opening so that nothing else (a FIFO, a file) is ever opened.
    struct stat info {};
    if (::stat(device->c_str(), &info) != 0) {
        return RefusedWithErrno(errno);
    }
    const SystemRoots& roots = CurrentSystemRoots();
    // The user's own terminal and the kernel's console are nobody's timer: they are refused
    // before they are even opened.
    if (!S_ISCHR(info.st_mode) || IsSystemConsole(info.st_rdev, roots) ||
        IsOwnTerminal(*device, NodeOf(info), roots)) {
        return Refused(ERROR_FILE_NOT_FOUND);
    }
    // Who else holds the device is looked at before it is opened, and only then. Two runs that
    // start together then never refuse each other: a run is turned away by what it saw only
    // when the other opened first, so the other saw nothing of it, and of two that both open,
    // the lock takes one.
    const DeviceNode named = NodeOf(info);
    // The node's own path, as other processes' descriptor links and lock files name it.
    const SoughtDevice sought{named, CanonicalPath(*device)};
    const std::vector<DeviceHolder> others =
        dwShareMode == 0 ? OtherHolders(sought, roots) : std::vector<DeviceHolder>{};
    auto busy = [&](PortOpening opening) {
        opening.holder = NamedHolder(sought, others, roots);
        return opening;
    };
    // A terminal line someone else holds is turned away unopened: an open raises DTR and RTS
    // on a real adapter, which resets many a board on the other program's line. What is no
    // terminal (/dev/null, which everybody holds) is opened, to fail later as no serial port.
    if (dwShareMode == 0 && !others.empty() && IsTerminalNode(named.device, roots)) {
        return busy(Refused(ERROR_SHARING_VIOLATION));
    }
    // No controlling terminal, and no wait for carrier on adapters that would block here.
    const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return RefusedWithErrno(errno);
    }
    // The name may have led elsewhere by the time it was opened.
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !SameDevice(NodeOf(info), named)) {
        return RefusedAndClosed(fd, ERROR_FILE_NOT_FOUND);
    }
    // Another program using the port keeps it, as on Windows; taking it anyway would also take
    // its unread bytes in the flush below. Not every character device is a terminal (/dev/null
    // is not, and everybody holds it): those are left to fail as no serial port later.
    const bool terminal = ::isatty(fd) == 1;
    const bool exclusive = dwShareMode == 0 && terminal;
    if (exclusive && (!others.empty() || MarkedByAnUnseenHolder(fd, named))) {
        return busy(RefusedAndClosed(fd, ERROR_SHARING_VIOLATION));
    }
    if (const int err = LockDevice(fd, dwShareMode); err != 0) {
        PortOpening refused = busy(RefusedWithErrno(err));
        // A holder that opened after the look above holds the lock: the kernel's table of
        // locks names it, so that this run reports it instead of trying again while it is there.
        if (!refused.holder && (err == EWOULDBLOCK || err == EAGAIN)) {
            refused.holder = AdvisoryLockHolder(info, roots);
        }
        ::close(fd);
        return refused;
    }
    auto port = std::make_unique<SerialPort>();
    port->marked_exclusive = exclusive && MarkExclusive(fd, named);
    if (termios found{}; ::tcgetattr(fd, &found) == 0) {
        port->found_settings = found;
    }
    // A freshly opened serial port holds nothing from before it was opened; a pseudo-terminal
    // would still hold what its last user left unread. Only what came in is dropped: what the
    // last user wrote may still be on its way out (its closing "X"), and is not ours to drop.
    if (exclusive) {
        ::tcflush(fd, TCIFLUSH);
    }
    port->fd = fd;
    port->device = *device;
    PortOpening opened;
    opened.device = *device;
    opened.handle = AdoptPort(std::move(port));
    return opened;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD /*dwDesiredAccess*/, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
    using namespace comm;
    // A device is only ever opened, never created; every open is for reading and writing.
    if (lpFileName == nullptr || dwCreationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const PortOpening opening = OpenPortDevice(lpFileName, dwShareMode);
    if (!opening.Opened()) SetLastError(opening.error);
    return opening.handle;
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
    if (port->marked_exclusive) {
        // The flag lives on the terminal, not on our descriptor: leave it as we found it.
        ::ioctl(port->fd, TIOCNXCL);
    }
    ::close(port->fd);  // also drops the advisory lock
    return TRUE;
}
