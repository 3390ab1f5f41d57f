#include "platform/comm/last_error.h"

#include "platform/comm/comm.h"

namespace comm {
namespace {
thread_local DWORD lastError = 0;
thread_local int lastSystemError = 0;
}  // namespace

void SetLastError(DWORD code) {
    lastError = code;
    lastSystemError = 0;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

void SetLastSystemError(int err) {
    lastSystemError = err;
}

int LastSystemError() {
    return lastSystemError;
}

}  // namespace comm

DWORD GetLastError() {
    return comm::lastError;
}
