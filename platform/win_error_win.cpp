#include "platform/win_error.h"

#include <windows.h>

namespace quillet {

Text WindowsErrorText(uint32_t error) {
  char text[512] = "";
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
    text[--n] = '\0';
  return text;
}

Text CallFailed(const Text& subject, const char* call, uint32_t error) {
  Text why = WindowsErrorText(error);
  Text number = "#" + std::to_string(error);
  return subject + " (" + call + ": " + (why.empty() ? number : why + " " + number) + ")";
}

}  // namespace quillet
