// Why an archiver call failed, in words a user can act on: from the library's result,
// the Windows error its report names, and a look at the drive concerned.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

// The first Windows error number a library report names (its failed calls end "#N)",
// as sjis::CallFailed writes them); 0 when none.
uint32_t ReportedWindowsError(const Text& report);
// The drive letter of the first complete path ("X:\") in a command line; 0 when none.
char FirstDriveOf(const Text& commandLine);
// The library's result for a destination it cannot write, for failures found before it runs.
constexpr int32_t kCannotWriteResult = 0x800C;
// One line of plain Japanese; empty when there is nothing more to say than the code.
Text FailureReason(int32_t result, uint32_t windowsError, char drive);

}  // namespace quillet
