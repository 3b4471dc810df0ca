// Names and texts inside the library are Shift-JIS bytes on any system: the archive's
// names are, and the report the program reads is. Only at the edge to Windows do they
// become UTF-16, through code page 932 named explicitly, never the system's own.
#pragma once
#include <windows.h>

#include <string>

namespace unlha {

constexpr UINT kShiftJisCodePage = 932;

// False (and nothing in out) when the bytes are no Shift-JIS text.
bool WideFromShiftJis(const char* text, std::wstring& out);
// False when a character has no Shift-JIS form; out is then unusable as a name.
bool ShiftJisFromWide(const wchar_t* text, size_t length, std::string& out);
// For texts shown, not names: a character without a Shift-JIS form becomes '?'.
std::string ShiftJisOrMarked(const wchar_t* text, size_t length);

// A name found on disk that Shift-JIS cannot hold, with each such character as
// "<U+XXXX>". '<' is never part of a Windows name, so this form cannot open another
// file; it serves only to name the file in a report.
std::string EscapedName(const wchar_t* name);
bool IsEscapedName(const std::string& name);
// The escaped name as a report shows it: its "<U+XXXX>" marks kept, the rest as any text.
std::string PrintableEscapedName(const std::string& name);

}  // namespace unlha
