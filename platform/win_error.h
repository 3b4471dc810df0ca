// How a failed Win32 call reads in a report: one helper for the program and the archiver
// library (sjis/call_failed.h), "<subject> (<call>: <text of error> #<number>)".
#pragma once
#include "sjis/call_failed.h"

namespace quillet {

using sjis::CallFailed;
using sjis::WindowsErrorText;

}  // namespace quillet
