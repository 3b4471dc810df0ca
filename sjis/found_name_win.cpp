#include "sjis/found_name.h"

namespace sjis {

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

void CopyFoundName(const wchar_t* name, char* out, size_t room) {
  if (room == 0) return;
  std::string text = FromWideOrEscaped(name);
  if (text.size() >= room) {
    const char kMark[] = "<...>";
    std::string cut;
    for (size_t i = 0; i < text.size();) {
      size_t len = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
      if (cut.size() + len + sizeof kMark > room) break;
      cut.append(text, i, len);
      i += len;
    }
    text = cut + kMark;
    if (text.size() >= room) text.clear();  // a field too small even for the mark
  }
  for (size_t i = 0; i < text.size(); ++i) out[i] = text[i];
  out[text.size()] = '\0';
}

}  // namespace sjis
