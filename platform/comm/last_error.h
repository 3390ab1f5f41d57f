#pragma once
// The calling thread's last error. Only a failing call sets it; a succeeding call leaves
// whatever an earlier failure left there, as the program expects of GetLastError.

#include "platform/wintypes.h"

namespace comm {

void SetLastError(DWORD code);

// Sets the last error and returns FALSE, for the common "fail with this code" exit.
BOOL Fail(DWORD code);

// The kernel's errno behind the calling thread's last failure, so that a failure none of the
// codes explains can be told in the system's own words. Setting the last error clears it;
// set it after the code when the kernel gave one.
void SetLastSystemError(int err);
int LastSystemError();

}  // namespace comm
