#include "platform/code_page.h"

#include <windows.h>

#include "sjis/convert.h"

namespace quillet {

std::wstring Wide(const Text& text) { return sjis::ShownText(text); }

bool WideName(const char* name, std::wstring& out) {
  if (sjis::ToWide(name, static_cast<size_t>(lstrlenA(name)), out)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

Text Narrow(const std::wstring& text, bool* lossless) { return sjis::FromWideOrEscaped(text, lossless); }

Text Narrow(const wchar_t* text, bool* lossless) { return Narrow(std::wstring(text ? text : L""), lossless); }

}  // namespace quillet
