#include <cstring>

#include "unlha32/codec/header.h"
#include "unlha32/codec/lha.h"
#include "unlha32/codec/le.h"

namespace lha {
namespace {

constexpr size_t kDosPageSize = 512;
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kCoffSize = 20;
constexpr size_t kSectionSize = 40;

// "-lh?-", "-lz?-" or "-pm?-": how every header level starts, at offset 2.
bool MethodAt(const uint8_t* p) {
  if (p[0] != '-' || p[4] != '-') return false;
  if (p[1] == 'l') return p[2] == 'h' || p[2] == 'z';
  // PMarc's own programs carry "-pms-", which is no method.
  return p[1] == 'p' && p[2] == 'm' && p[3] != 's';
}

// The end of the program's own bytes as a PE file's section table gives them.
long long PeImageEnd(const uint8_t* buf, size_t n, size_t pe) {
  size_t coff = pe + 4;
  if (n < coff + kCoffSize) return -1;
  size_t sections = Get16(buf + coff + 2);
  size_t table = coff + kCoffSize + Get16(buf + coff + 16);
  if (table > n || (n - table) / kSectionSize < sections) return -1;
  unsigned long long end = 0;
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* s = buf + table + i * kSectionSize;
    uint32_t size = Get32(s + 16), raw = Get32(s + 20);
    if (size != 0 && static_cast<unsigned long long>(raw) + size > end) end = static_cast<unsigned long long>(raw) + size;
  }
  return end == 0 ? -1 : static_cast<long long>(end);
}

// The length of the entry whose header would sit at p: header and packed data (at level 1
// the packed size counts the extended headers too). 0 when p holds no level this tells.
unsigned long long EntryLength(const uint8_t* p) {
  switch (p[kLevelOffset]) {
    case 0:
    case 1: return p[0] + 2ull + Get32(p + 7);
    case 2: return Get16(p) + static_cast<unsigned long long>(Get32(p + 7));
    default: return 0;
  }
}

// Whether the gap before the header at `first` could hold a damaged first header: a
// method id whose level was lost, or sizes of a header that end exactly where the found
// one begins (a damaged method id).
bool GapMayHoldHeader(const uint8_t* buf, size_t n, size_t first) {
  long long id = FindMethodId(buf, first + 6 < n ? first + 6 : n);
  if (id >= 0 && static_cast<size_t>(id) < first) return true;
  for (size_t i = 0; i < first && i + kPrefixSize <= n; ++i)
    if (EntryLength(buf + i) == first - i) return true;
  return false;
}

}  // namespace

// Level 3 starts with its word size, 4.
bool StartsHeader(const uint8_t* p) {
  return MethodAt(p + 2) && (p[kLevelOffset] <= 2 || (p[kLevelOffset] == 3 && p[0] == 4 && p[1] == 0));
}

bool IsProgram(const uint8_t* buf, size_t n) {
  return n >= 2 && ((buf[0] == 'M' && buf[1] == 'Z') || (buf[0] == 'Z' && buf[1] == 'M'));
}

long long ProgramImageEnd(const uint8_t* buf, size_t n) {
  if (!IsProgram(buf, n) || n < kPeOffsetField + 4) return -1;
  size_t pe = Get32(buf + kPeOffsetField);
  if (pe >= kPeOffsetField + 4 && pe <= n - 4 && std::memcmp(buf + pe, "PE\0\0", 4) == 0)
    return PeImageEnd(buf, n, pe);
  // An MS-DOS program: pages of 512 bytes, the last one filled only so far.
  unsigned lastPage = Get16(buf + 2), pages = Get16(buf + 4);
  if (pages == 0 || lastPage >= kDosPageSize) return -1;
  return static_cast<long long>((pages - 1) * kDosPageSize + (lastPage == 0 ? kDosPageSize : lastPage));
}

long long FindArchiveStart(const uint8_t* buf, size_t n) {
  for (size_t i = 0; i + kPrefixSize <= n; ++i)
    if (StartsHeader(buf + i)) return static_cast<long long>(i);
  return -1;
}

long long FindMethodId(const uint8_t* buf, size_t n) {
  for (size_t i = 0; i + 7 <= n; ++i)
    if (MethodAt(buf + i + 2)) return static_cast<long long>(i);
  return -1;
}

Appended FindAppendedArchive(const uint8_t* buf, size_t n, size_t& at) {
  at = 0;
  long long found = FindArchiveStart(buf, n);
  if (found < 0) return Appended::None;
  size_t first = static_cast<size_t>(found);
  bool padding = true;
  for (size_t i = 0; i < first && padding; ++i) padding = buf[i] == 0;
  if (padding) {
    at = first;
    return Appended::Archive;
  }
  if (buf[0] == 0) return Appended::Damaged;
  if (!GapMayHoldHeader(buf, n, first)) at = first;
  return Appended::Archive;
}

}  // namespace lha
