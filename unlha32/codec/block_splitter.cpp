#include "unlha32/codec/block_splitter.h"

#include <algorithm>
#include <cmath>

namespace lha {
namespace {

// Symbols weighed at a time: a block grows by whole segments while that is cheaper than
// starting a new one.
constexpr unsigned kSegment = 1024;
// A table's rough price: bits for each char symbol in use, and a fixed part (measured:
// 3 to 4.5 per symbol cut programs and text alike within 0.05%).
constexpr double kTableBitsPerSymbol = 3.5;
constexpr double kTableBitsFixed = 120;

// n log2 n for counts below kLogTable, the rest computed.
constexpr unsigned kLogTable = 4096;
struct NLogN {
  float v[kLogTable];
  NLogN() {
    v[0] = 0;
    for (unsigned i = 1; i < kLogTable; ++i) v[i] = static_cast<float>(i * std::log2(static_cast<double>(i)));
  }
  double operator()(uint32_t n) const { return n < kLogTable ? v[n] : n * std::log2(static_cast<double>(n)); }
};

// A block's bits by the entropy of its counts, with a rough price for its tables:
// far cheaper than building its codes, and close enough to choose cuts by. The
// positions' extra bits are left out: they are the same however the cuts fall.
double EstimateBits(const SymbolCounts& s, unsigned np) {
  static const NLogN nlogn;
  double bits = 0;
  uint32_t total = 0, used = 0;
  for (unsigned i = 0; i < kNC; ++i)
    if (s.c[i]) {
      bits -= nlogn(s.c[i]);
      total += s.c[i];
      ++used;
    }
  bits += nlogn(total);
  uint32_t ptotal = 0;
  for (unsigned j = 0; j < np; ++j)
    if (s.p[j]) {
      bits -= nlogn(s.p[j]);
      ptotal += s.p[j];
    }
  bits += nlogn(ptotal);
  return bits + used * kTableBitsPerSymbol + kTableBitsFixed;
}

}  // namespace

void EncodeBlocks(const BlockSymbols& b, unsigned np, unsigned pbit, BitWriter& out, SymbolCounts& last,
                  BlockLengths& lastLengths) {
  SymbolCounts& cur = last;
  cur.Clear();
  unsigned start = 0, end = std::min(kSegment, b.n);
  cur.Add(b, start, end);
  double curBits = end < b.n ? EstimateBits(cur, np) : 0;  // a small file has one segment
  while (end < b.n) {
    const unsigned next = std::min(end + kSegment, b.n);
    SymbolCounts seg;
    seg.Clear();
    seg.Add(b, end, next);
    const double segBits = EstimateBits(seg, np);
    SymbolCounts merged = cur;
    merged.Add(seg);
    const double mergedBits = EstimateBits(merged, np);
    if (mergedBits <= curBits + segBits) {
      cur = merged;
      curBits = mergedBits;
    } else {
      EncodeBlock(b, start, end, cur, np, pbit, out, lastLengths);
      start = end;
      cur = seg;
      curBits = segBits;
    }
    end = next;
  }
  if (end > start) EncodeBlock(b, start, end, cur, np, pbit, out, lastLengths);
}

}  // namespace lha
