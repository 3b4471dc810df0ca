#include "unlha32/code_page.h"

#include "unlha32/report.h"

namespace unlha {

bool WideFromShiftJis(const char* text, std::wstring& out) {
  out.clear();
  if (!*text) return true;
  int n = MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text, -1, &out[0], n) != n) return false;
  out.resize(static_cast<size_t>(n - 1));
  return true;
}

bool ShiftJisFromWide(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  if (length == 0) return true;
  int wide = static_cast<int>(length);
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text, wide, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text, wide, &out[0], n, nullptr, &lossy) == n &&
         !lossy;
}

std::string ShiftJisOrMarked(const wchar_t* text, size_t length) {
  std::string out;
  if (length == 0) return out;
  int wide = static_cast<int>(length);
  int n = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text, wide, nullptr, 0, "?", nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  n = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text, wide, &out[0], n, "?", nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string EscapedName(const wchar_t* name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out, one;
  for (const wchar_t* p = name; *p;) {
    // A surrogate pair is one character: converted, or escaped, together.
    size_t units = (*p >= 0xD800 && *p < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) ? 2 : 1;
    if (ShiftJisFromWide(p, units, one)) {
      out += one;
    } else {
      unsigned long cp = units == 2 ? 0x10000 + ((static_cast<unsigned long>(p[0]) - 0xD800) << 10) + (p[1] - 0xDC00)
                                    : static_cast<unsigned long>(p[0]);
      out += "<U+";
      bool started = false;
      for (int shift = 20; shift >= 0; shift -= 4) {
        unsigned digit = (cp >> shift) & 15;
        if (digit || started || shift < 16) {
          out += kHex[digit];
          started = true;
        }
      }
      out += '>';
    }
    p += units;
  }
  return out;
}

bool IsEscapedName(const std::string& name) { return name.find('<') != std::string::npos; }

std::string PrintableEscapedName(const std::string& name) {
  std::string out;
  size_t at = 0;
  for (size_t open; (open = name.find('<', at)) != std::string::npos;) {
    size_t close = name.find('>', open);
    if (close == std::string::npos) break;
    out += Printable(name.substr(at, open - at));
    out.append(name, open, close + 1 - open);
    at = close + 1;
  }
  return out + Printable(name.substr(at));
}

}  // namespace unlha
