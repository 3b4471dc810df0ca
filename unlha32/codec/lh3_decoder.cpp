// -lh3-: LHA 2.x's experimental static method. Blocks of canonical codes over an 8 KiB
// window; lengths 3 to 256, the longest behind an escape symbol; the offset's high seven
// bits coded by a table sent in the block or by a fixed one.
#include <algorithm>
#include <vector>

#include "unlha32/codec/bit_reader.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/huffman.h"
#include "unlha32/codec/method.h"
#include "unlha32/codec/ring_output.h"

namespace lha {
namespace {

constexpr unsigned kSymbols = 286;  // literals, lengths 3..31, and the escape for 32..287
constexpr unsigned kEscape = 285;
constexpr unsigned kHighs = 128;    // the offset's high part

// Lengths of the fixed offset code: so many highs of each length.
constexpr struct {
  unsigned count, length;
} kFixedHighs[] = {{1, 2}, {2, 4}, {3, 5}, {7, 6}, {18, 7}, {47, 8}, {50, 9}};

class Lh3Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override;

 private:
  // A table of `n` lengths read by `entry`; three lengths of 1 in front escape to a
  // single symbol of `singleBits`.
  template <class Entry>
  bool ReadTable(BitReader& br, unsigned n, unsigned singleBits, HuffmanTable<kNC, 12>& table, Entry entry) {
    uint8_t len[kSymbols];
    for (unsigned i = 0; i < n; ++i) {
      len[i] = static_cast<uint8_t>(entry());
      if (i == 2 && len[0] == 1 && len[1] == 1 && len[2] == 1) {
        unsigned single = br.Bits(singleBits);
        if (single >= n) return false;
        table.BuildSingle(single);
        return true;
      }
    }
    return table.Build(len, n);
  }
  bool ReadBlockTables(BitReader& br);

  std::vector<uint8_t> input_, ring_, staging_;
  HuffmanTable<kNC, 12> chars_, highs_;
};

bool Lh3Decoder::ReadBlockTables(BitReader& br) {
  if (!ReadTable(br, kSymbols, 9, chars_, [&]() { return br.Bits(1) ? br.Bits(4) + 1 : 0u; })) return false;
  if (br.Bits(1)) return ReadTable(br, kHighs, 7, highs_, [&]() { return br.Bits(4); });
  uint8_t len[kHighs];
  unsigned i = 0;
  for (const auto& f : kFixedHighs)
    for (unsigned k = 0; k < f.count; ++k) len[i++] = static_cast<uint8_t>(f.length);
  return highs_.Build(len, kHighs);
}

Status Lh3Decoder::Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) {
  BitReader br(in, packed, input_);
  RingOutput ring(out, ring_, staging_, 13, ' ', 0);
  unsigned long long left = size;
  unsigned blockLeft = 0;
  Status status = Status::Ok;
  while (left > 0 && !ring.Failed()) {
    if (br.Overrun()) {
      status = Status::DataCrc;
      break;
    }
    if (blockLeft == 0) {
      blockLeft = br.Bits(16);
      if (blockLeft == 0) blockLeft = 65536;
      if (!ReadBlockTables(br)) {
        status = Status::DataCrc;
        break;
      }
    }
    --blockLeft;
    br.Refill();
    const unsigned c = chars_.Decode(br);
    if (c < 256) {
      ring.Put(static_cast<uint8_t>(c));
      --left;
      continue;
    }
    if (c >= kSymbols) {
      status = Status::DataCrc;
      break;
    }
    const unsigned len = c == kEscape ? 32 + br.Bits(8) : c - 253;
    br.Refill();
    const unsigned high = highs_.Decode(br);
    if (high >= kHighs) {
      status = Status::DataCrc;
      break;
    }
    const uint32_t dist = (high << 6 | br.Bits(6)) + 1;
    const uint32_t n = static_cast<uint32_t>(std::min<unsigned long long>(len, left));
    ring.CopyBack(dist, n);
    left -= n;
  }
  if (!ring.Flush()) return Status::WriteError;
  if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
  return status;
}

}  // namespace

std::unique_ptr<Decoder> MakeLh3Decoder() { return std::unique_ptr<Decoder>(new Lh3Decoder); }

}  // namespace lha
