// Names found on disk, given back as Shift-JIS by the program and by the archiver
// library alike: never a '?' or a look-alike, never cut inside a character.
#pragma once
#include <windows.h>

#include <string>

#include "sjis/convert.h"

namespace sjis {

// A found name into an A-form field of `room` bytes (a WIN32_FIND_DATAA's): escaped
// (see Escaped) when Shift-JIS cannot hold it; a name too long for the field is cut between characters and ends
// in "<...>", so that it too opens nothing rather than another file.
void CopyFoundName(const wchar_t* name, char* out, size_t room);

}  // namespace sjis
