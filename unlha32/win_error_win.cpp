/*
 * Maps a Win32 write error to the archiver's result code.
 */
#include "unlha32/win_error.h"

#include "unlha32/result.h"

namespace unlha {

int WriteFailureCode(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kDiskFull : kCannotWrite;
}

}  // namespace unlha
