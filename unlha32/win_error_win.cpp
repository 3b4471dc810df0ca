#include "unlha32/win_error.h"

#include "unlha32/code_page.h"
#include "unlha32/result.h"

namespace unlha {

std::string CallFailed(const char* call, const std::string& path, DWORD error) {
  // The system's text in the report's Shift-JIS, whatever the system's code page.
  WCHAR text[256] = L"";
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text / sizeof text[0], nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
  char code[16];
  wsprintfA(code, " (%lu)", static_cast<unsigned long>(error));
  return std::string(call) + " " + path + ": " + ShiftJisOrMarked(text, n) + code;
}

int WriteFailureCode(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kDiskFull : kCannotWrite;
}

}  // namespace unlha
