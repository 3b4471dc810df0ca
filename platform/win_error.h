// How a failed Win32 call reads in a report: the call, what it worked on, and the
// Windows error with its text, so that a user or a support mail can tell why.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

// "<subject> (<call>: <text of error> <error number>)"
Text CallFailed(const Text& subject, const char* call, uint32_t error);
// The system's text for an error, without its line end.
Text WindowsErrorText(uint32_t error);

}  // namespace quillet
