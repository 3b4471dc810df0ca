#include "platform/ini.h"

#include <windows.h>

#include <vector>

#include "platform/syscalls.h"

namespace quillet {

Text TIniFile::ReadString(const Text& section, const Text& key, const Text& fallback) const {
  // The functions cut a value that does not fit without saying so: grow until it fits.
  std::vector<char> value(2048);
  for (;;) {
    DWORD n = Sys().GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), value.data(),
                                             static_cast<DWORD>(value.size()), fileName_.c_str());
    if (n + 1 < value.size() || value.size() >= (1u << 20)) return Text(value.data(), n);
    value.resize(value.size() * 4);
  }
}

}  // namespace quillet
