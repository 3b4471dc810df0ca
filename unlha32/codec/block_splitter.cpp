#include "unlha32/codec/block_splitter.h"

#include <algorithm>

namespace lha {
namespace {

// Symbols weighed at a time: a block grows by whole segments while that is cheaper than
// starting a new one.
constexpr unsigned kSegment = 2048;

}  // namespace

void EncodeBlocks(const BlockSymbols& b, unsigned np, unsigned pbit, BitWriter& out, SymbolCounts& last,
                  BlockLengths& lastLengths) {
  SymbolCounts& cur = last;
  cur.Clear();
  unsigned start = 0, end = std::min(kSegment, b.n);
  cur.Add(b, start, end);
  unsigned long long curBits = end < b.n ? BlockBits(cur, np, pbit) : 0;  // a small file has one segment
  while (end < b.n) {
    const unsigned next = std::min(end + kSegment, b.n);
    SymbolCounts seg;
    seg.Clear();
    seg.Add(b, end, next);
    const unsigned long long segBits = BlockBits(seg, np, pbit);
    SymbolCounts merged = cur;
    merged.Add(seg);
    const unsigned long long mergedBits = BlockBits(merged, np, pbit);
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
