// The history window of the older LZ methods, whose matches may point at its initial
// fill or (LArc) at an absolute ring index: every byte goes into the ring and, staged in
// larger pieces, on to the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "unlha32/codec/decoder.h"

namespace lha {

class RingOutput {
 public:
  // `ring` and `staging` are the decoder's, kept from one entry to the next.
  RingOutput(DataOut& out, std::vector<uint8_t>& ring, std::vector<uint8_t>& staging, unsigned bits, uint8_t fill,
             uint32_t start)
      : out_(out), ring_(ring), stage_(staging), mask_((1u << bits) - 1), pos_(start & mask_) {
    ring_.assign(size_t{1} << bits, fill);
    stage_.resize(32 * 1024);
  }
  uint8_t* Ring() { return ring_.data(); }
  uint32_t Pos() const { return pos_; }

  void Put(uint8_t b) {
    ring_[pos_] = b;
    pos_ = (pos_ + 1) & mask_;
    stage_[staged_++] = b;
    if (staged_ == stage_.size()) Flush();
  }
  // Byte by byte, so that a source that overlaps what is being written repeats it.
  void CopyFrom(uint32_t index, uint32_t len) {
    for (uint32_t k = 0; k < len; ++k) Put(ring_[(index + k) & mask_]);
  }
  void CopyBack(uint32_t distance, uint32_t len) { CopyFrom(pos_ - distance, len); }

  bool Flush() {
    if (staged_ > 0 && !out_.Write(stage_.data(), staged_)) failed_ = true;
    staged_ = 0;
    return !failed_;
  }
  bool Failed() const { return failed_; }

 private:
  DataOut& out_;
  std::vector<uint8_t>& ring_;
  std::vector<uint8_t>& stage_;
  uint32_t mask_;
  uint32_t pos_;
  size_t staged_ = 0;
  bool failed_ = false;
};

}  // namespace lha
