// Names and texts inside the library are Shift-JIS bytes on any system: the archive's
// names are, and the report the program reads is. They cross to Windows through the
// shared component in sjis/; here is only how an escaped name reads in a report.
#pragma once
#include <string>

namespace unlha {

// A name found on disk that Shift-JIS cannot hold comes back with each such character as
// "<U+XXXX>" (sjis::Escaped); '<' is never part of a Windows name.
bool IsEscapedName(const std::string& name);
// The escaped name as a report shows it: its "<U+XXXX>" marks kept, the rest as any text.
std::string PrintableEscapedName(const std::string& name);

}  // namespace unlha
