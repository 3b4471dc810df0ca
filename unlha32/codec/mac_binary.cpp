#include "unlha32/codec/mac_binary.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "unlha32/codec/sjis.h"

namespace lha {
namespace {

// Offsets in a MacBinary header.
constexpr unsigned kNameLength = 0x01, kName = 0x02, kNameEnd = 0x41;  // 63 bytes of name
constexpr unsigned kZeroA = 0x4A, kZeroB = 0x52, kDataSize = 0x53, kResourceSize = 0x57, kModified = 0x5F;
constexpr unsigned kUnusedFrom = 0x63;
// Mac times count seconds from 1904: one before 1970 tells data that only looks like a
// header (the archivers' own times do not always match the entry's, so no closer check).
constexpr uint32_t kMacTime1970 = 2082844800u;

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool AllZero(const uint8_t* p, size_t from, size_t end) {
  for (size_t i = from; i < end; ++i)
    if (p[i] != 0) return false;
  return true;
}

// The last component of an entry path; a trail byte 0x5C is no separator.
std::string LastComponent(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\') start = i + 1;
  }
  return path.substr(start);
}

}  // namespace

bool MacBinaryFork(const uint8_t* h, const Entry& e, unsigned long long& fork) {
  if (h[0] != 0 || h[kZeroA] != 0 || h[kZeroB] != 0 || !AllZero(h, kUnusedFrom, kMacBinaryHeader)) return false;
  const unsigned length = h[kNameLength];
  const std::string name = LastComponent(e.path);
  if (length > kNameEnd - kName || name.size() != length || std::memcmp(h + kName, name.data(), length) != 0 ||
      !AllZero(h, kName + length, kNameEnd))
    return false;
  const unsigned long long data = Be32(h + kDataSize), resource = Be32(h + kResourceSize);
  const unsigned long long wrapped = (kMacBinaryHeader + data + resource + kMacBinaryHeader - 1) / kMacBinaryHeader *
                                     kMacBinaryHeader;
  if (wrapped != e.size || Be32(h + kModified) < kMacTime1970) return false;
  fork = data != 0 ? data : resource;
  return true;
}

bool MacBinarySink::Write(const uint8_t* buf, size_t n) {
  if (!decided_) {
    const size_t k = std::min(n, static_cast<size_t>(kMacBinaryHeader - seen_));
    std::memcpy(head_ + seen_, buf, k);
    seen_ += k;
    buf += k;
    n -= k;
    if (seen_ < kMacBinaryHeader) return true;
    decided_ = true;
    unsigned long long fork = 0;
    if (MacBinaryFork(head_, entry_, fork)) {
      keepFrom_ = kMacBinaryHeader;
      keepEnd_ = kMacBinaryHeader + fork;
    } else if (!out_.Write(head_, kMacBinaryHeader)) {
      return false;
    }
  }
  const unsigned long long from = std::max(seen_, keepFrom_), to = std::min(seen_ + n, keepEnd_);
  const bool ok = from >= to || out_.Write(buf + (from - seen_), static_cast<size_t>(to - from));
  seen_ += n;
  return ok;
}

}  // namespace lha
