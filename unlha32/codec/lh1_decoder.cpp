// -lh1-: LZSS over a 4 KiB window, literals and lengths by an adaptive Huffman tree, the
// offset's high six bits by a fixed code.
#include <algorithm>
#include <vector>

#include "unlha32/codec/adaptive_huffman.h"
#include "unlha32/codec/bit_reader.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/ring_output.h"

namespace lha {
namespace {

constexpr unsigned kSymbols = 314;  // 256 literals, lengths 3..60

// Codes of the offset's high part: how many of each length 1..8, canonical.
constexpr unsigned kHighCounts[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};

unsigned DecodeHigh(BitReader& br) {
  br.Refill();
  uint32_t code = 0, first = 0, base = 0;
  for (unsigned len = 1; len <= 8; ++len) {
    code = code << 1 | br.Get(1);
    if (code - first < kHighCounts[len]) return base + (code - first);
    base += kHighCounts[len];
    first = (first + kHighCounts[len]) << 1;
  }
  return 0;  // not reached: the code is complete
}

class Lh1Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override {
    BitReader br(in, packed, input_);
    RingOutput ring(out, ring_, staging_, 12, fill_, 0);
    tree_.Reset();
    unsigned long long left = size;
    while (left > 0 && !br.Overrun() && !ring.Failed()) {
      unsigned c = tree_.Decode(br);
      tree_.Update(c);
      if (c < 256) {
        ring.Put(static_cast<uint8_t>(c));
        --left;
        continue;
      }
      unsigned high = DecodeHigh(br);
      br.Refill();
      uint32_t dist = (high << 6 | br.Get(6)) + 1;
      uint32_t len = static_cast<uint32_t>(std::min<unsigned long long>(c - 253, left));
      ring.CopyBack(dist, len);
      left -= len;
    }
    if (!ring.Flush()) return Status::WriteError;
    if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
    return left > 0 ? Status::DataCrc : Status::Ok;
  }
  bool SetWindowFill(uint8_t fill) override {
    fill_ = fill;
    return true;
  }

 private:
  AdaptiveTree tree_{kSymbols};
  std::vector<uint8_t> input_, ring_, staging_;
  uint8_t fill_ = ' ';
};

}  // namespace

std::unique_ptr<Decoder> MakeLh1Decoder() { return std::unique_ptr<Decoder>(new Lh1Decoder); }

}  // namespace lha
