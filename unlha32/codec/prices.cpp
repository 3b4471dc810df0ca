#include "unlha32/codec/prices.h"

#include <algorithm>

namespace lha {
namespace {

unsigned ExtraBits(unsigned j) { return j > 1 ? j - 1 : 0; }

// Symbols without a code cost a little more than the rarest coded one: dearer than
// anything seen, yet not so dear that the parse can never try them.
void Fill(const uint8_t* len, unsigned n, uint8_t* cost) {
  unsigned longest = 0;
  for (unsigned i = 0; i < n; ++i) longest = std::max<unsigned>(longest, len[i]);
  const uint8_t none = static_cast<uint8_t>(longest ? std::min(longest + 2, kMaxCodeLen) : 6);
  for (unsigned i = 0; i < n; ++i) cost[i] = len[i] ? len[i] : none;
}

}  // namespace

void Prices::Initial(unsigned np) {
  for (unsigned i = 0; i < 256; ++i) c[i] = 8;
  for (unsigned len = kThreshold; len <= kMaxMatch; ++len)
    c[len + 256 - kThreshold] = static_cast<uint8_t>(std::min(kMaxCodeLen, 5 + PositionSymbol(len - kThreshold)));
  for (unsigned j = 0; j < np; ++j) p[j] = static_cast<uint8_t>(4 + ExtraBits(j));
  literal16 = 8 * 16;
}

void Prices::FromBlock(const uint8_t* cLen, const uint8_t* pLen, const uint32_t* cFreq, unsigned np) {
  Fill(cLen, kNC, c);
  Fill(pLen, np, p);
  for (unsigned j = 0; j < np; ++j) p[j] = static_cast<uint8_t>(p[j] + ExtraBits(j));
  unsigned long long bits = 0, count = 0;
  for (unsigned b = 0; b < 256; ++b) {
    bits += static_cast<unsigned long long>(cFreq[b]) * c[b];
    count += cFreq[b];
  }
  literal16 = count ? static_cast<unsigned>(bits * 16 / count) : 8 * 16;
}

}  // namespace lha
