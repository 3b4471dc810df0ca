// Static-Huffman blocks of the -lh5-/-lh7- family: tables, then the symbols.
#pragma once

#include <cstdint>

#include "unlha32/codec/bit_writer.h"
#include "unlha32/codec/method.h"

namespace lha {

// Symbols as the match finder produced them: c < 256 a literal, else a match of length
// c - 253 whose distance - 1 is in pos. They are cut into blocks when coded.
struct BlockSymbols {
  static constexpr unsigned kMax = 32 * 1024;
  uint16_t c[kMax];
  uint32_t pos[kMax];
  unsigned n = 0;

  void Clear() { n = 0; }
  void Literal(uint8_t b) { c[n++] = b; }
  void Match(unsigned len, unsigned dist) {
    c[n] = static_cast<uint16_t>(len + 256 - kThreshold);
    pos[n] = dist - 1;
    ++n;
  }
  bool Full() const { return n == kMax; }
  // The bit length of p: 0 for 0, 1 for 1, 2 for 2..3, ...
  static unsigned PositionSymbol(unsigned p) { return p ? 32u - static_cast<unsigned>(__builtin_clz(p)) : 0; }
};

// How often each symbol occurs in a run of symbols.
struct SymbolCounts {
  uint32_t c[kNC];
  uint32_t p[kMaxNP];

  void Clear();
  void Add(const BlockSymbols& b, unsigned from, unsigned to);
  void Add(const SymbolCounts& o);
};

// The code lengths a block was written with: 0 for symbols without a code.
struct BlockLengths {
  uint8_t c[kNC];
  uint8_t p[kMaxNP];
};

// Writes symbols [from, to) of b, whose counts are given, as one block; np and pbit are
// the method's position parameters. lengths receives the code lengths used.
void EncodeBlock(const BlockSymbols& b, unsigned from, unsigned to, const SymbolCounts& counts, unsigned np,
                 unsigned pbit, BitWriter& out, BlockLengths& lengths);

}  // namespace lha
