// The INI lookup behind %IN0% to %IN9%.
#pragma once
#include "platform/text.h"

namespace quillet {

// The key's value in the section of the file, or `fallback`; every value read is
// shown to the user in a box before it is returned.
Text ReadIniValue(const Text& fileName, const Text& section, const Text& key, const Text& fallback);

}  // namespace quillet
