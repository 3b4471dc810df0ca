#include "unlha32/code_page.h"

#include "unlha32/report.h"

namespace unlha {

bool IsEscapedName(const std::string& name) { return name.find('<') != std::string::npos; }

std::string PrintableEscapedName(const std::string& name) {
  std::string out;
  size_t at = 0;
  for (size_t open; (open = name.find('<', at)) != std::string::npos;) {
    size_t close = name.find('>', open);
    if (close == std::string::npos) break;
    out += Printable(name.substr(at, open - at));
    out.append(name, open, close + 1 - open);
    at = close + 1;
  }
  return out + Printable(name.substr(at));
}

}  // namespace unlha
