#include "sjis/call_failed.h"

#include <windows.h>

#include "sjis/convert.h"

namespace sjis {

std::string WindowsErrorText(unsigned long error) {
  // The wide text, so that it comes in Shift-JIS and never in the system's code page.
  WCHAR text[512] = L"";
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text / sizeof text[0], nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.' ||
                   text[n - 1] == L'\x3002'))
    --n;
  return FromWideOrEscaped(std::wstring(text, n));
}

std::string CallFailed(const std::string& subject, const char* call, unsigned long error) {
  const std::string why = WindowsErrorText(error);
  char number[16];
  wsprintfA(number, "#%lu", error);
  return subject + " (" + call + ": " + (why.empty() ? std::string(number) : why + " " + number) + ")";
}

}  // namespace sjis
