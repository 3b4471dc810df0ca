// An INI file read through the Windows INI functions. A name without a folder names
// a file in the Windows folder, as those functions resolve it.
#pragma once
#include "platform/text.h"

namespace quillet {

class TIniFile {
 public:
  explicit TIniFile(const Text& fileName) : fileName_(fileName) {}
  // The key's value in the section, or `fallback` when the file, the section or the key is missing.
  Text ReadString(const Text& section, const Text& key, const Text& fallback) const;

 private:
  Text fileName_;
};

}  // namespace quillet
