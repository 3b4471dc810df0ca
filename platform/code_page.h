// The program's texts are Shift-JIS (code page 932) whatever the system's code page:
// at the edge to Windows they cross through the conversions of sjis/, which the archiver
// library uses too, here in the program's terms.
#pragma once
#include <string>

#include "platform/text.h"

namespace quillet {

// A text to show (a caption, a message): see sjis::ShownText.
std::wstring Wide(const Text& text);
// A name: false (and ERROR_INVALID_NAME set) when the bytes are no Shift-JIS text, so
// that nothing is opened under a guessed name.
bool WideName(const char* name, std::wstring& out);
// Shift-JIS, with each character 932 cannot hold as <U+XXXX>: '<' stands in no Windows
// name, so such a name opens nothing and is reported by a name a user can read.
// `lossless` (when given) tells whether 932 could hold every character.
Text Narrow(const std::wstring& text, bool* lossless = nullptr);
Text Narrow(const wchar_t* text, bool* lossless = nullptr);

}  // namespace quillet
