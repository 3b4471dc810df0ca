#include "paths/ini_lookup.h"

#include "platform/ini.h"
#include "platform/msgbox.h"

namespace quillet {

Text ReadIniValue(const Text& fileName, const Text& section, const Text& key, const Text& fallback) {
  Text value = TIniFile(fileName).ReadString(section, key, fallback);
  ShowMessageBox(value, "INI情報", kMbOk | kMbIconInformation);
  return value;
}

}  // namespace quillet
