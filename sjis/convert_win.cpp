#include "sjis/convert.h"

namespace sjis {

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

bool ToWide(const char* text, size_t length, std::wstring& out) {
  out.clear();
  if (length == 0) return true;
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), &out[0], n) == n) return true;
  out.clear();
  return false;
}

bool FromWide(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  if (length == 0) return true;
  const int wide = static_cast<int>(length);
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text, wide, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text, wide, &out[0], n, nullptr, &lossy) != n || lossy)
    return false;
  // Two characters may share one Shift-JIS form; only one that reads back the same is it.
  std::wstring back;
  return ToWide(out, back) && back.compare(0, back.size(), text, length) == 0;
}

std::string Escaped(const wchar_t* text, size_t length) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out, one;
  for (size_t at = 0; at < length;) {
    // A surrogate pair is one character: converted, or escaped, together.
    const size_t units = at + 1 < length && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]) ? 2 : 1;
    if (FromWide(text + at, units, one)) {
      out += one;
    } else {
      const unsigned long cp =
          units == 2 ? 0x10000 + ((static_cast<unsigned long>(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00)
                     : static_cast<unsigned long>(text[at]);
      out += "<U+";
      bool started = false;
      for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned digit = (cp >> shift) & 15;
        if (digit || started || shift < 16) {
          out += kHex[digit];
          started = true;
        }
      }
      out += '>';
    }
    at += units;
  }
  return out;
}

std::string EscapedName(const wchar_t* name) { return Escaped(name, static_cast<size_t>(lstrlenW(name))); }

std::string FromWideOrEscaped(const std::wstring& text, bool* held) {
  std::string out;
  const bool whole = FromWide(text, out);
  if (held) *held = whole;
  return whole ? out : Escaped(text);
}

std::wstring ShownText(const std::string& text) {
  std::wstring out;
  if (ToWide(text, out) || text.empty()) return out;
  const int n = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

}  // namespace sjis
