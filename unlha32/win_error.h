// One line for a failed Win32 call (sjis::CallFailed, shared with the program), and what
// a failed write means for the result code.
#pragma once
#include <windows.h>

#include "sjis/call_failed.h"

namespace unlha {

using sjis::CallFailed;
// kDiskFull for the errors of a full disk, kCannotWrite for any other write failure.
int WriteFailureCode(DWORD error);

}  // namespace unlha
