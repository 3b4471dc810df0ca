// The registry lookups behind %WIN%, %DRV%, %PRG% and %RG0% to %RG9%. Both tell the
// user of a failure in a box of their own (a value Shift-JIS cannot hold as an error
// naming the key and value) and then yield "0".
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

struct HKEY__;

namespace quillet {

constexpr int32_t kFolderWindows = 1;       // %WIN%
constexpr int32_t kFolderWindowsDrive = 2;  // %DRV%
constexpr int32_t kFolderProgramFiles = 3;  // %PRG%

// Values are read into this much room; longer data cannot be read.
constexpr size_t kRegistryValueRoom = 512;

// The Windows folder, its drive or the Program Files folder; "0" after a failure.
Text ReadSystemFolder(int32_t code);
// keyPath is a root key name, "\" and the key below it; an empty valueName reads the
// key's default value. The value as text, or "0" after a failure.
Text ReadRegistryValue(const Text& keyPath, const Text& valueName);

// The same lookups without a box, for a preview: what was found, or why nothing was.
// kNotShiftJis: the value holds a character Shift-JIS cannot hold, so no path of ours
// could name the place it gives.
enum class RegistryRead { kFound, kBadRoot, kNoKey, kNoValue, kNotShiftJis };
// The report of kNotShiftJis; a backup's adds ": <key> / <value's name>".
extern const char kValueNotShiftJis[];
RegistryRead LookUpSystemFolder(int32_t code, Text* value);
RegistryRead LookUpRegistryValue(const Text& keyPath, const Text& valueName, Text* value);

// The root key of one of the six root names, written exactly; null for any other text.
HKEY__* RootKeyNamed(const Text& name);

// "C:" of C:\WINDOWS, "\\server\share" of a UNC path, otherwise empty.
Text DrivePart(const Text& path);
// Registry data as text: numbers in decimal, anything else up to its first zero byte.
Text RegistryDataText(uint32_t type, const unsigned char* data, size_t size);

}  // namespace quillet
