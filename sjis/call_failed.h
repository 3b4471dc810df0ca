// How a failed Win32 call reads in a report or a log, in the program and the archiver
// library alike: what it worked on, the call, and the Windows error with its text, so
// that a user or a support mail can tell why. Shift-JIS whatever the system's code page.
#pragma once
#include <string>

namespace sjis {

// "<subject> (<call>: <text of the error> #<number>)"
std::string CallFailed(const std::string& subject, const char* call, unsigned long error);
// The system's text for an error, without its line end; empty when it has none.
std::string WindowsErrorText(unsigned long error);

}  // namespace sjis
