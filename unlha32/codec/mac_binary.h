// Mac archivers may store a file as MacBinary: a 128-byte header, the data fork and the
// resource fork, with the entry's size and CRC covering all of it. Users want the file.
#pragma once

#include <cstdint>

#include "unlha32/codec/lha.h"

namespace lha {

constexpr unsigned kMacBinaryHeader = 128;  // bytes

// Whether e's data may begin with such a header at all.
inline bool MayBeMacBinary(const Entry& e) { return e.osId == 'm' && e.size >= kMacBinaryHeader; }

// True when head, the first 128 bytes of e's data, is a MacBinary header written for e
// itself; fork receives the size of the fork to keep (the data fork, or the resource
// fork when the data fork is empty), which follows the header.
bool MacBinaryFork(const uint8_t* head, const Entry& e, unsigned long long& fork);

// Passes on to out only the fork to keep when the data is wrapped, everything otherwise;
// holds the first 128 bytes until it can tell. Cannot seek.
class MacBinarySink : public Sink {
 public:
  MacBinarySink(Sink& out, const Entry& e) : out_(out), entry_(e) {}
  bool Write(const uint8_t* buf, size_t n) override;
  unsigned long long Tell() const override { return seen_; }
  bool Seek(unsigned long long) override { return false; }

 private:
  Sink& out_;
  const Entry& entry_;
  uint8_t head_[kMacBinaryHeader];
  unsigned long long seen_ = 0;               // bytes of the stream written to this sink
  bool decided_ = false;
  unsigned long long keepFrom_ = 0, keepEnd_ = ~0ull;  // the stretch of the stream passed on
};

}  // namespace lha
