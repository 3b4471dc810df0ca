/*
 * Decides, from an entry's stored path alone, the place on disk it may be written to. Paths are
 * split by SplitPath, "." parts are dropped and any ".." refuses the whole path, each remaining
 * part must pass IsSafeComponent, and the parts are joined again with '\'. RelativeTarget serves
 * extraction under a destination, OriginalTarget rebuilds a drive or UNC root from the stored
 * form, and StoredNameOfFullPath builds that stored form when packing.
 */
#include "unlha32/entry_target.h"

#include <vector>

#include "unlha32/result.h"
#include "unlha32/sjis_path.h"

namespace unlha {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Only the part before the first dot counts, with trailing spaces trimmed: "com3.log" gives
// "com3", four characters ending in a digit from 1 to 9, so it matches COM; "com0" does not.
bool IsDeviceName(const std::string& c) {
  // Windows opens the device whatever the extension: "nul.txt" is NUL.
  std::string base = c.substr(0, c.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* d : kDevices)
    if (SameName(base, d)) return true;
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
    return SameName(base.substr(0, 3), "COM") || SameName(base.substr(0, 3), "LPT");
  return false;
}

// Stops at the first failing component from index from onward.
int CheckComponents(const std::vector<std::string>& parts, size_t from) {
  for (size_t i = from; i < parts.size(); ++i)
    if (!IsSafeComponent(parts[i])) return kUnsafePath;
  return kOk;
}

// {"a","b","c"} from 1 gives "b\c"; from past the end gives "".
std::string Join(const std::vector<std::string>& parts, size_t from) {
  std::string out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += '\\';
    out += parts[i];
  }
  return out;
}

// Drops "." components; true when a ".." is among them.
bool DropDots(std::vector<std::string>& parts) {
  std::vector<std::string> kept;
  for (const std::string& p : parts) {
    if (p == "..") return true;
    if (p != ".") kept.push_back(p);
  }
  parts.swap(kept);
  return false;
}

}  // namespace

bool IsSafeComponent(const std::string& c) {
  if (c.empty()) return false;
  bool onlyDotsAndSpaces = true;
  for (size_t i = 0; i < c.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(c[i]);
    if (IsLeadByte(b)) {
      // A trail byte may be '|' or '\\' and means nothing here; a lead byte without one is
      // no character, and Windows would make some other name of it.
      unsigned char t = i + 1 < c.size() ? static_cast<unsigned char>(c[i + 1]) : 0;
      // A lead byte needs a following trail byte inside the accepted range; a lead byte at the
      // very end reads as 0 and fails.
      if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
      ++i;
      onlyDotsAndSpaces = false;
      continue;
    }
    if (b < 0x20 || b == 0x7F || b == ':' || b == '*' || b == '?' || b == '"' || b == '<' || b == '>' ||
        b == '|' || b == '\\' || b == '/')
      return false;
    if (b != '.' && b != ' ') onlyDotsAndSpaces = false;
  }
  // "..", " . " and "NUL.txt" all fail here even though each byte passed.
  return !onlyDotsAndSpaces && !IsDeviceName(c);
}

int RelativeTarget(const std::string& entryPath, std::string& relative) {
  relative.clear();
  std::vector<std::string> parts = SplitPath(entryPath);
  if (!parts.empty() && parts[0].size() >= 2 && IsAsciiLetter(parts[0][0]) && parts[0][1] == ':') {
    // "C:" is dropped; "C:name" (drive-relative) keeps its name.
    if (parts[0].size() == 2)
      parts.erase(parts.begin());
    else
      parts[0] = parts[0].substr(2);
  }
  // A path made only of "." parts or of a bare "C:" leaves nothing, and is refused.
  if (DropDots(parts) || parts.empty()) return kUnsafePath;
  if (CheckComponents(parts, 0) != kOk) return kUnsafePath;
  relative = Join(parts, 0);
  return kOk;
}

int OriginalTarget(const std::string& entryPath, std::string& root, std::string& rest) {
  root.clear();
  rest.clear();
  // A leading separator means the entry is not in the drive-letter or UNC stored form.
  if (entryPath.empty() || IsSeparator(entryPath[0])) return kNoOriginalPath;
  std::vector<std::string> parts = SplitPath(entryPath);
  if (DropDots(parts)) return kUnsafePath;
  size_t from = 0;
  // "C\G\x.ini" gives root "C:\" and rest "G\x.ini"; a bare "C" has no second part and is refused.
  if (parts.size() >= 2 && parts[0].size() == 1 && IsAsciiLetter(parts[0][0])) {
    root = parts[0] + ":\\";
    from = 1;
  } else if (parts.size() >= 4 && parts[0] == "UNC") {
    if (!IsSafeComponent(parts[1]) || !IsSafeComponent(parts[2])) return kUnsafePath;
    root = "\\\\" + parts[1] + "\\" + parts[2] + "\\";
    from = 3;
  } else {
    return kNoOriginalPath;
  }
  // root is cleared so a refusal never leaves a half-filled result.
  if (CheckComponents(parts, from) != kOk) {
    root.clear();
    return kUnsafePath;
  }
  rest = Join(parts, from);
  return kOk;
}

// "C:\G\x.ini" gives "C\G\x.ini"; "\\srv\share\f" gives "UNC\srv\share\f". A bare "C:\" or
// "\\srv\share" has too few parts and returns false.
bool StoredNameOfFullPath(const std::string& full, std::string& stored) {
  stored.clear();
  if (full.size() >= 3 && IsAsciiLetter(full[0]) && full[1] == ':' && IsSeparator(full[2])) {
    std::vector<std::string> parts = SplitPath(full.substr(3));
    if (parts.empty()) return false;
    stored = std::string(1, full[0]) + "\\" + Join(parts, 0);
    return true;
  }
  if (full.size() > 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
    std::vector<std::string> parts = SplitPath(full.substr(2));
    if (parts.size() < 3) return false;
    stored = "UNC\\" + Join(parts, 0);
    return true;
  }
  return false;
}

}  // namespace unlha
