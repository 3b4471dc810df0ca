// Texts are Shift-JIS byte strings. Searches for single characters must never
// match the trail byte of a double-byte character (0x5C, '\', is a common one).
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

using Text = std::string;

// First byte of a Shift-JIS double-byte character.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Byte index of the first c at a character boundary at or after `from`, or npos.
size_t FindChar(const Text& s, char c, size_t from = 0);
// Byte index of the last c at a character boundary, or npos.
size_t FindLastChar(const Text& s, char c);
// Byte index of the first occurrence of needle that starts at a character boundary, or npos.
size_t FindText(const Text& s, const Text& needle, size_t from = 0);
inline bool Contains(const Text& s, const Text& needle) { return FindText(s, needle) != Text::npos; }
// True when byte i starts a character (or is the end of s), not a trail byte.
bool IsCharacterBoundary(const Text& s, size_t i);
// Equal but for the case of single-byte letters; a trail byte is never folded.
bool EqualsIgnoringAsciiCase(const Text& a, const Text& b);

// Room of the line buffers that definition files and CopyLine use.
constexpr size_t kLineBufferSize = 512;
// Copies `source` up to the first line feed after its first byte, or to its end, into
// `destination` (room for kLineBufferSize bytes) and terminates it; the line feed is
// not copied. At most 511 bytes are taken, whatever the source holds.
void CopyLine(char* destination, const char* source);

// Upper-case hexadecimal with at least `digits` digits; negative values show
// their 32-bit two's complement (-1 -> FFFFFFFF).
Text HexText(int32_t value, int digits = 4);

// Everything up to and including the last '\' or ':'; empty when there is neither.
Text FolderPrefix(const Text& path);
// The folder a path names its file in: the prefix without its final '\', except
// after a ':' or another '\' (C:\ keeps it, C:data gives C:).
Text FolderPart(const Text& path);
// What follows the last '\' or ':'.
Text FileNamePart(const Text& path);

// A relative path that stays below the folder it is joined to: no root, drive or
// stream colon, no "/", and no step that Windows reads as "." or ".." (it drops
// trailing dots and blanks). Empty steps ("a\\b") and an empty text are allowed.
bool IsConfinedRelativePath(const Text& path);

// A path Windows reads the same whatever the current folder: "X:\..." or "\\server\...".
bool IsFullPath(const Text& path);

}  // namespace quillet
