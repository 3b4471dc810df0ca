// What each symbol of a block is expected to cost, in bits: steers the parse.
#pragma once

#include <cstdint>

#include "unlha32/codec/method.h"

namespace lha {

struct Prices {
  uint8_t c[kNC];
  uint8_t p[kMaxNP];  // a position symbol with its extra bits
  unsigned literal16 = 8 * 16;  // a literal's average cost, in sixteenths of a bit

  // Rough costs for a file's first block, before any statistics.
  void Initial(unsigned np);
  // The lengths a block was coded with (0 for no code), and its counts; np position
  // symbols.
  void FromBlock(const uint8_t* cLen, const uint8_t* pLen, const uint32_t* cFreq, unsigned np);

  unsigned Literal(uint8_t b) const { return c[b]; }
  unsigned Length(unsigned len) const { return c[len + 256 - kThreshold]; }
  unsigned Distance(unsigned dist) const { return p[PositionSymbol(dist - 1)]; }

  // The bit length of p: 0 for 0, 1 for 1, 2 for 2..3, ...
  static unsigned PositionSymbol(unsigned p) { return p ? 32u - static_cast<unsigned>(__builtin_clz(p)) : 0; }
};

}  // namespace lha
