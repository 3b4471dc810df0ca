#include "platform/text.h"

#include <cstdio>

namespace quillet {

size_t FindChar(const Text& s, char c, size_t from) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (i >= from && s[i] == c) return i;
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return Text::npos;
}

size_t FindLastChar(const Text& s, char c) {
  size_t found = Text::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) found = i;
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return found;
}

size_t FindText(const Text& s, const Text& needle, size_t from) {
  if (needle.empty()) return Text::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i >= from && s.compare(i, needle.size(), needle) == 0) return i;
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return Text::npos;
}

bool IsCharacterBoundary(const Text& s, size_t i) {
  if (i >= s.size()) return i == s.size();
  for (size_t k = 0; k < s.size(); ++k) {
    if (k == i) return true;
    if (IsLeadByte(static_cast<unsigned char>(s[k])) && k + 1 < s.size() && ++k == i) return false;
  }
  return false;
}

bool EqualsIgnoringAsciiCase(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    const bool lead = IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size();
    if (fold(a[i]) != fold(b[i])) return false;
    if (lead) {
      ++i;
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

void CopyLine(char* destination, const char* source) {
  size_t n = 0;
  if (source[0] != '\0') {
    destination[0] = source[0];
    n = 1;
  }
  while (n < kLineBufferSize - 1 && source[n] != '\0' && source[n] != '\n') {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
}

Text HexText(int32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(static_cast<uint32_t>(value)));
  return buf;
}

static size_t LastSeparator(const Text& path) {
  size_t found = Text::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == ':') found = i;
    if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) ++i;
  }
  return found;
}

Text FolderPrefix(const Text& path) {
  size_t sep = LastSeparator(path);
  return sep == Text::npos ? Text() : path.substr(0, sep + 1);
}

// True when byte i of s is a character of its own, not part of a double-byte one.
static bool IsSingleByteAt(const Text& s, size_t i) {
  for (size_t k = 0; k < s.size(); ++k) {
    bool lead = IsLeadByte(static_cast<unsigned char>(s[k])) && k + 1 < s.size();
    if (k == i) return !lead;
    if (lead && ++k == i) return false;
  }
  return false;
}

Text FolderPart(const Text& path) {
  size_t sep = LastSeparator(path);
  if (sep == Text::npos) return Text();
  size_t end = sep + 1;
  if (path[sep] == '\\' && sep > 0 &&
      !((path[sep - 1] == ':' || path[sep - 1] == '\\') && IsSingleByteAt(path, sep - 1)))
    end = sep;
  return path.substr(0, end);
}

Text FileNamePart(const Text& path) {
  size_t sep = LastSeparator(path);
  return sep == Text::npos ? path : path.substr(sep + 1);
}

bool IsConfinedRelativePath(const Text& path) {
  if (!path.empty() && path[0] == '\\') return false;
  if (FindChar(path, ':') != Text::npos || FindChar(path, '/') != Text::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = FindChar(path, '\\', start);
    if (end == Text::npos) end = path.size();
    Text step = path.substr(start, end - start);
    while (!step.empty() && (step.back() == '.' || step.back() == ' ')) step.pop_back();
    if (end > start && step.empty()) return false;
    start = end + 1;
  }
  return true;
}

bool IsFullPath(const Text& path) {
  const bool letter = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z');
  if (letter && path[1] == ':' && path[2] == '\\') return true;
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
}

}  // namespace quillet
