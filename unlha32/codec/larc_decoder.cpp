// LArc's methods: -lzs- (2 KiB window, bit flags) and -lz5- (4 KiB, byte-oriented). Both
// name a match by its absolute index in the ring, so the ring's start index and initial
// content are part of the format.
#include <algorithm>
#include <vector>

#include "unlha32/codec/bit_reader.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/ring_output.h"

namespace lha {
namespace {

class LzsDecoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override {
    BitReader br(in, packed, input_);
    RingOutput ring(out, ring_, staging_, 11, ' ', 2048 - 17);
    unsigned long long left = size;
    while (left > 0 && !br.Overrun() && !ring.Failed()) {
      br.Refill();
      if (br.Get(1)) {
        ring.Put(static_cast<uint8_t>(br.Get(8)));
        --left;
        continue;
      }
      uint32_t index = br.Get(11);
      uint32_t len = static_cast<uint32_t>(std::min<unsigned long long>(br.Get(4) + 2, left));
      ring.CopyFrom(index, len);
      left -= len;
    }
    if (!ring.Flush()) return Status::WriteError;
    if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
    return left > 0 ? Status::DataCrc : Status::Ok;
  }

 private:
  std::vector<uint8_t> input_, ring_, staging_;
};

// LArc's encoder matches against this fill, so it must be exact.
void FillLz5Ring(uint8_t* r) {
  size_t i = 0;
  for (unsigned v = 0; v < 256; ++v)
    for (int k = 0; k < 13; ++k) r[i++] = static_cast<uint8_t>(v);
  for (unsigned v = 0; v < 256; ++v) r[i++] = static_cast<uint8_t>(v);
  for (unsigned v = 256; v-- > 0;) r[i++] = static_cast<uint8_t>(v);
  for (int k = 0; k < 128; ++k) r[i++] = 0;
  for (int k = 0; k < 110; ++k) r[i++] = ' ';
  // The last 18 stay zero: LArc reads them as zeros before it has written them.
  for (; i < 4096; ++i) r[i] = 0;
}

class Lz5Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override {
    BitReader br(in, packed, input_);
    RingOutput ring(out, ring_, staging_, 12, 0, 4096 - 18);
    FillLz5Ring(ring.Ring());
    unsigned long long left = size;
    unsigned flags = 0, flagsLeft = 0;
    while (left > 0 && !br.Overrun() && !ring.Failed()) {
      br.Refill();
      if (flagsLeft == 0) {
        flags = br.Get(8);
        flagsLeft = 8;
      }
      const bool literal = flags & 1;
      flags >>= 1;
      --flagsLeft;
      if (literal) {
        ring.Put(static_cast<uint8_t>(br.Get(8)));
        --left;
        continue;
      }
      uint32_t a = br.Get(8), b = br.Get(8);
      uint32_t index = a | (b & 0xF0) << 4;
      uint32_t len = static_cast<uint32_t>(std::min<unsigned long long>((b & 15) + 3, left));
      ring.CopyFrom(index, len);
      left -= len;
    }
    if (!ring.Flush()) return Status::WriteError;
    if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
    return left > 0 ? Status::DataCrc : Status::Ok;
  }

 private:
  std::vector<uint8_t> input_, ring_, staging_;
};

}  // namespace

std::unique_ptr<Decoder> MakeLzsDecoder() { return std::unique_ptr<Decoder>(new LzsDecoder); }
std::unique_ptr<Decoder> MakeLz5Decoder() { return std::unique_ptr<Decoder>(new Lz5Decoder); }

}  // namespace lha
