#include "platform/code_page.h"

#include <windows.h>

namespace quillet {

std::wstring Wide(const Text& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

Text Narrow(const std::wstring& text, bool* lossless) {
  if (lossless) *lossless = true;
  if (text.empty()) return Text();
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                              nullptr, 0, nullptr, lossless ? &usedDefault : nullptr);
  Text narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      narrow.data(), n, nullptr, lossless ? &usedDefault : nullptr);
  if (lossless) *lossless = !usedDefault;
  return narrow;
}

Text Narrow(const wchar_t* text, bool* lossless) { return Narrow(std::wstring(text ? text : L""), lossless); }

}  // namespace quillet
