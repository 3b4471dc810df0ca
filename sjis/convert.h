// Shift-JIS and UTF-16 at the edge to Windows, for the program and the archiver library
// alike: code page 932 named explicitly whatever the system's own, bytes that are no
// Shift-JIS refused, a character without a Shift-JIS form never given a look-alike or a
// '?' (a best fit could name another file, or turn '¥' into a separator). Lengths are
// given, so a zero inside (registry data) is kept like any character.
#pragma once
#include <windows.h>

#include <string>

namespace sjis {

constexpr UINT kCodePage = 932;

// False (and out empty) when the bytes are no Shift-JIS text.
bool ToWide(const char* text, size_t length, std::wstring& out);
inline bool ToWide(const std::string& text, std::wstring& out) { return ToWide(text.data(), text.size(), out); }

// False when a character has no Shift-JIS form of its own (one that reads back as the
// same character); out is then unusable.
bool FromWide(const wchar_t* text, size_t length, std::string& out);
inline bool FromWide(const std::wstring& text, std::string& out) { return FromWide(text.data(), text.size(), out); }

// Each character Shift-JIS cannot hold as "<U+XXXX>", the rest as Shift-JIS. '<' stands
// in no Windows name, so such a name opens nothing: it serves only to name the thing in
// a report.
std::string Escaped(const wchar_t* text, size_t length);
inline std::string Escaped(const std::wstring& text) { return Escaped(text.data(), text.size()); }
std::string EscapedName(const wchar_t* name);  // up to its zero

// The text as Shift-JIS, escaped as above where it cannot be; `held` tells which.
std::string FromWideOrEscaped(const std::wstring& text, bool* held = nullptr);

// For texts only shown (captions, messages), never for names: bytes that are no
// Shift-JIS show as Windows shows them rather than not at all.
std::wstring ShownText(const std::string& text);

}  // namespace sjis
