// Applying line settings and time-outs to an open port.

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/comm/comm.h"
#include "platform/comm/errno_map.h"
#include "platform/comm/last_error.h"
#include "platform/comm/line_settings.h"
#include "platform/comm/serial_port.h"

namespace comm {
namespace {

// A pseudo-terminal has no modem lines and refuses these requests; that is no failure.
bool SetDtr(int fd, bool raised) {
    // Only the DTR bit is in the mask, so TIOCMBIS raises it and TIOCMBIC lowers it while RTS and
    // the other modem lines keep their state.
    int bits = TIOCM_DTR;
    if (::ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &bits) == 0) {
        return true;
    }
    // errno is read straight after the ioctl; any other value stays set for the caller to turn
    // into the last error.
    return errno == ENOTTY || errno == EINVAL;
}

}  // namespace
}  // namespace comm

BOOL SetCommState(HANDLE hFile, DCB* lpDCB) {
    using namespace comm;
    SerialPort* port = FindPort(hFile);
    if (port == nullptr) {
        return FALSE;
    }
    if (lpDCB == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The current settings are read first because TermiosFromDcb builds the wanted ones from them.
    termios current{};
    if (::tcgetattr(port->fd, &current) != 0) {
        return Fail(ErrorFromIoErrno(errno));  // not a terminal (ENOTTY), or gone (EIO)
    }
    const auto wanted = TermiosFromDcb(*lpDCB, current);
    if (!wanted) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (::tcsetattr(port->fd, TCSANOW, &*wanted) != 0) {
        return Fail(ErrorFromIoErrno(errno));
    }
    // tcsetattr succeeds if any of the changes took hold, so a speed the driver refused shows only
    // when the settings are read back and compared.
    termios actual{};
    if (::tcgetattr(port->fd, &actual) != 0) {
        return Fail(ErrorFromIoErrno(errno));
    }
    if (!SpeedMatches(*wanted, actual)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // DTR comes last, after the line settings held; any fDtrControl other than DTR_CONTROL_ENABLE,
    // such as 2, lowers it.
    if (!SetDtr(port->fd, lpDCB->fDtrControl == DTR_CONTROL_ENABLE)) {
        return Fail(ErrorFromIoErrno(errno));
    }
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts) {
    using namespace comm;
    SerialPort* port = FindPort(hFile);
    if (port == nullptr) {
        return FALSE;
    }
    if (lpCommTimeouts == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The values are only stored on the port, unchecked: nothing reaches the device here, and all
    // zeros are taken as given.
    port->timeouts = *lpCommTimeouts;
    return TRUE;
}
