#include "unlha32/codec/block_encoder.h"

#include <algorithm>

#include "unlha32/codec/huffman.h"

namespace lha {
namespace {

// Added to every used symbol's count for the flatter char lengths tried.
constexpr uint32_t kFlatten[] = {1, 2, 4, 8};

unsigned UsedCount(const uint32_t* freq, unsigned n, unsigned& last) {
  unsigned used = 0;
  for (unsigned i = 0; i < n; ++i)
    if (freq[i]) {
      ++used;
      last = i;
    }
  return used;
}

// Temp and position tables: a count, then each length as 3 bits or 111 + unary tail.
template <class Out>
void WriteCodeLengths(const uint8_t* len, unsigned nn, unsigned nbit, int special, Out& out) {
  unsigned n = nn;
  while (n > 0 && len[n - 1] == 0) --n;
  out.Put(n, nbit);
  unsigned i = 0;
  while (i < n) {
    unsigned k = len[i++];
    if (k <= 6)
      out.Put(k, 3);
    else
      out.Put((1u << (k - 3)) - 2, k - 3);
    if (static_cast<int>(i) == special) {
      unsigned zeros = 0;
      while (i < 6 && len[i] == 0) {
        ++i;
        ++zeros;
      }
      out.Put(zeros, 2);
    }
  }
}

// The char table's lengths as temp symbols: 0 one zero, 1 a run of 3..18, 2 a run of
// 20..531, k+2 a length k. Calls emit(symbol, extraBits, extraCount).
template <class Emit>
void RunLengths(const uint8_t* len, unsigned n, Emit emit) {
  unsigned i = 0;
  while (i < n) {
    unsigned k = len[i++];
    if (k != 0) {
      emit(k + 2, 0, 0);
      continue;
    }
    unsigned run = 1;
    while (i < n && len[i] == 0) {
      ++i;
      ++run;
    }
    if (run <= 2) {
      for (unsigned r = 0; r < run; ++r) emit(0, 0, 0);
    } else if (run <= 18) {
      emit(1, run - 3, 4);
    } else if (run == 19) {
      emit(0, 0, 0);
      emit(1, 15, 4);
    } else {
      emit(2, run - 20, kCBit);
    }
  }
}

template <class Out>
void WriteSingle(unsigned nbit, unsigned sym, Out& out) {
  out.Put(0, nbit);
  out.Put(sym, nbit);
}

// Counts bits instead of writing them.
struct BitCounter {
  unsigned long long bits = 0;
  void Put(uint32_t, unsigned n) { bits += n; }
};

// A block's codes, chosen from its counts.
struct Codes {
  uint8_t cLen[kNC];
  uint16_t cCode[kNC];
  uint8_t pLen[kMaxNP];
  uint16_t pCode[kMaxNP];
};

// Writes the char table's lengths, through the code-length table they call for.
template <class Out>
void WriteCharLengths(const uint8_t* cLen, Out& out) {
  unsigned nc = kNC;
  while (nc > 0 && cLen[nc - 1] == 0) --nc;
  uint32_t tFreq[kNT] = {};
  RunLengths(cLen, nc, [&](unsigned s, unsigned, unsigned) { ++tFreq[s]; });
  uint8_t tLen[kNT];
  uint16_t tCode[kNT];
  unsigned lastT = 0;
  if (UsedCount(tFreq, kNT, lastT) == 1) {
    WriteSingle(kTBit, lastT, out);
    std::fill(tLen, tLen + kNT, 0);
    std::fill(tCode, tCode + kNT, 0);
  } else {
    BuildLengths(tFreq, kNT, kMaxCodeLen, tLen);
    MakeCodes(tLen, kNT, tCode);
    WriteCodeLengths(tLen, kNT, kTBit, 3, out);
  }
  out.Put(nc, kCBit);
  RunLengths(cLen, nc, [&](unsigned s, unsigned extra, unsigned bits) {
    out.Put(tCode[s], tLen[s]);
    out.Put(extra, bits);
  });
}

// Bits of the char table and of the symbols coded with it.
unsigned long long CharBits(const uint32_t* freq, const uint8_t* cLen) {
  BitCounter out;
  WriteCharLengths(cLen, out);
  for (unsigned i = 0; i < kNC; ++i) out.bits += static_cast<unsigned long long>(freq[i]) * cLen[i];
  return out.bits;
}

// The Huffman lengths of the counts spend fewest bits on the symbols, but flatter
// lengths can take fewer to describe: a small block's table is a good part of it.
void CharLengths(const uint32_t* freq, uint8_t* cLen) {
  uint16_t order[kNC];
  const unsigned used = OrderByFrequency(freq, kNC, order);
  BuildLengthsInOrder(freq, order, used, 0, kNC, kMaxCodeLen, cLen);
  unsigned long long best = CharBits(freq, cLen);
  // Flatter still only helps while flatter helped: stop at the first step that does not.
  for (uint32_t add : kFlatten) {
    uint8_t len[kNC];
    BuildLengthsInOrder(freq, order, used, add, kNC, kMaxCodeLen, len);
    unsigned long long bits = CharBits(freq, len);
    if (bits >= best) break;
    best = bits;
    std::copy(len, len + kNC, cLen);
  }
}

// Writes the symbol count and the three tables, and fills codes.
void WriteTables(unsigned n, const SymbolCounts& counts, unsigned np, unsigned pbit, Codes& k, BitWriter& out) {
  out.Put(n, 16);
  unsigned lastC = 0;
  if (UsedCount(counts.c, kNC, lastC) == 1) {
    WriteSingle(kTBit, 0, out);
    WriteSingle(kCBit, lastC, out);
    std::fill(k.cLen, k.cLen + kNC, 0);
  } else {
    CharLengths(counts.c, k.cLen);
    MakeCodes(k.cLen, kNC, k.cCode);
    WriteCharLengths(k.cLen, out);
  }

  unsigned lastP = 0;
  if (UsedCount(counts.p, np, lastP) <= 1) {
    WriteSingle(pbit, lastP, out);
    std::fill(k.pLen, k.pLen + np, 0);
  } else {
    BuildLengths(counts.p, np, kMaxCodeLen, k.pLen);
    MakeCodes(k.pLen, np, k.pCode);
    WriteCodeLengths(k.pLen, np, pbit, -1, out);
  }
}

}  // namespace

void SymbolCounts::Clear() {
  std::fill(c, c + kNC, 0);
  std::fill(p, p + kMaxNP, 0);
}

void SymbolCounts::Add(const BlockSymbols& b, unsigned from, unsigned to) {
  for (unsigned i = from; i < to; ++i) {
    unsigned s = b.c[i];
    ++c[s];
    if (s >= 256) ++p[BlockSymbols::PositionSymbol(b.pos[i])];
  }
}

void SymbolCounts::Add(const SymbolCounts& o) {
  for (unsigned i = 0; i < kNC; ++i) c[i] += o.c[i];
  for (unsigned j = 0; j < kMaxNP; ++j) p[j] += o.p[j];
}

void EncodeBlock(const BlockSymbols& b, unsigned from, unsigned to, const SymbolCounts& counts, unsigned np,
                 unsigned pbit, BitWriter& out, BlockLengths& lengths) {
  // Worst case: 16 + 16 + 18 bits a symbol, plus the tables.
  out.Reserve((to - from) * 7 + 2048);
  Codes k;
  WriteTables(to - from, counts, np, pbit, k, out);
  for (unsigned i = from; i < to; ++i) {
    unsigned c = b.c[i];
    if (k.cLen[c]) out.Put(k.cCode[c], k.cLen[c]);
    if (c < 256) continue;
    unsigned p = b.pos[i];
    unsigned j = BlockSymbols::PositionSymbol(p);
    if (k.pLen[j]) out.Put(k.pCode[j], k.pLen[j]);
    if (j > 1) out.Put(p & ((1u << (j - 1)) - 1), j - 1);
  }
  std::copy(k.cLen, k.cLen + kNC, lengths.c);
  std::copy(k.pLen, k.pLen + np, lengths.p);
  std::fill(lengths.p + np, lengths.p + kMaxNP, 0);
}

}  // namespace lha
