/*
 * Keeps one error code per thread: SetLastError and Fail write it, and GetLastError reads it back.
 */
#include "platform/comm/last_error.h"

#include "platform/comm/comm.h"

namespace comm {
namespace {
thread_local DWORD lastError = 0;
}  // namespace

void SetLastError(DWORD code) {
    lastError = code;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace comm

DWORD GetLastError() {
    return comm::lastError;
}
