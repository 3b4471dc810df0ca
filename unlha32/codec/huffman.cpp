/*
 * Turns symbol frequencies into length-limited Huffman code lengths, and lengths into canonical
 * codes and two-level decoding tables. BuildLengths ranks the used symbols, MinimumRedundancy
 * computes optimal lengths in place, and BuildLengthsInOrder caps them at maxLen. MakeCodes
 * derives codes from lengths alone, and HuffmanTable::Build fills a kBits-indexed table from them,
 * with longer codes continued in sub-tables.
 */
#include "unlha32/codec/huffman.h"

#include <algorithm>

#include "unlha32/codec/method.h"

namespace lha {
namespace {

constexpr unsigned kMaxSyms = 512;

// Minimum-redundancy code lengths in place (Moffat and Katajainen): a[] holds the
// frequencies in ascending order and receives the matching code lengths.
void MinimumRedundancy(uint32_t* a, int n) {
  if (n == 1) {
    a[0] = 1;
    return;
  }
  // Phase one builds the tree inside a: a[next] becomes internal node next's weight, and once that
  // node is consumed its slot holds its parent's index; root walks the internal nodes, leaf walks
  // the ascending leaves.
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; ++next) {
    if (leaf >= n || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = static_cast<uint32_t>(next);
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= n || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = static_cast<uint32_t>(next);
    } else {
      a[next] += a[leaf++];
    }
  }
  // Phase two: the root, at n - 2, has depth 0, and each parent sits above its children, so one
  // downward pass gives every internal node its depth.
  a[n - 2] = 0;
  for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  // Phase three: at each depth, the slots not taken by internal nodes are leaves, written from the
  // top so frequent symbols get short codes; frequencies 1,1,2,4 give lengths 3,3,2,1.
  int avail = 1, used = 0, depth = 0, root2 = n - 2, next = n - 1;
  while (avail > 0) {
    while (root2 >= 0 && static_cast<int>(a[root2]) == depth) {
      ++used;
      --root2;
    }
    while (avail > used) {
      a[next--] = static_cast<uint32_t>(depth);
      --avail;
    }
    avail = 2 * used;
    ++depth;
    used = 0;
  }
}

}  // namespace

unsigned OrderByFrequency(const uint32_t* freq, unsigned n, uint16_t* order) {
  // Frequency and symbol in one key: ties go by symbol, as a stable sort would.
  uint64_t key[kMaxSyms];
  unsigned m = 0;
  for (unsigned i = 0; i < n; ++i)
    if (freq[i]) key[m++] = static_cast<uint64_t>(freq[i]) << 16 | i;
  std::sort(key, key + m);
  for (unsigned i = 0; i < m; ++i) order[i] = static_cast<uint16_t>(key[i]);
  return m;
}

void BuildLengths(const uint32_t* freq, unsigned n, unsigned maxLen, uint8_t* len) {
  uint16_t order[kMaxSyms];
  unsigned m = OrderByFrequency(freq, n, order);
  BuildLengthsInOrder(freq, order, m, 0, n, maxLen, len);
}

void BuildLengthsInOrder(const uint32_t* freq, const uint16_t* order, unsigned used, uint32_t add, unsigned n,
                         unsigned maxLen, uint8_t* len) {
  std::fill(len, len + n, 0);
  const int m = static_cast<int>(used);
  if (m < 2) {  // a lone symbol still gets a code of one bit
    if (m == 1) len[order[0]] = 1;
    return;
  }
  uint32_t a[kMaxSyms];
  for (int i = 0; i < m; ++i) a[i] = freq[order[i]] + add;
  MinimumRedundancy(a, m);

  // Count lengths, then pull any beyond maxLen up while keeping the code complete.
  unsigned longest = 0;
  for (int i = 0; i < m; ++i) longest = std::max<unsigned>(longest, a[i]);
  unsigned count[kMaxSyms + 1];
  std::fill(count, count + longest + 1, 0u);
  for (int i = 0; i < m; ++i) ++count[a[i]];
  // Two leaves at depth i become one at i - 1, and a shallower leaf at j splits into two at j + 1,
  // which keeps the code complete: lengths 1,2,3,3 under maxLen 2 become 2,2,2,2.
  for (unsigned i = longest; i > maxLen; --i) {
    while (count[i] > 0) {
      unsigned j = i - 2;
      while (count[j] == 0) --j;
      count[i] -= 2;
      count[i - 1] += 1;
      count[j + 1] += 2;
      count[j] -= 1;
    }
  }
  // The rarest symbols take the longest codes.
  int k = 0;
  // order runs rarest first, so it takes the longest lengths first.
  for (unsigned l = std::min(longest, maxLen); l >= 1; --l)
    for (unsigned c = count[l]; c > 0; --c) len[order[k++]] = static_cast<uint8_t>(l);
}

void MakeCodes(const uint8_t* len, unsigned n, uint16_t* code) {
  unsigned count[kMaxCodeLen + 2] = {};
  for (unsigned i = 0; i < n; ++i) ++count[len[i]];
  count[0] = 0;
  unsigned next[kMaxCodeLen + 2] = {};
  unsigned c = 0;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
    // Lengths 2,1,3,3 give first codes 0, 2 and 6 for lengths 1 to 3, so the symbols get 10, 0,
    // 110 and 111.
    c = (c + count[l - 1]) << 1;
    next[l] = c;
  }
  for (unsigned i = 0; i < n; ++i)
    if (len[i]) code[i] = static_cast<uint16_t>(next[len[i]]++);
}

template <unsigned kSyms, unsigned kBits>
bool HuffmanTable<kSyms, kBits>::Build(const uint8_t* len, unsigned n) {
  if (n > kSyms) return false;
  unsigned long space = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (len[i] > kMaxCodeLen) return false;
    if (len[i]) space += 1ul << (kMaxCodeLen - len[i]);
  }
  // An oversubscribed set of lengths is rejected; an incomplete one is built, with its gaps left
  // invalid.
  if (space > (1ul << kMaxCodeLen)) return false;

  uint16_t code[kSyms];
  MakeCodes(len, n, code);
  std::fill(table_, table_ + (1u << kBits), kInvalidEntry);
  unsigned nextSub = 1u << kBits;
  for (unsigned s = 0; s < n; ++s) {
    unsigned l = len[s];
    if (l == 0) continue;
    uint32_t entry = static_cast<uint32_t>(s) << 16 | l;
    if (l <= kBits) {
      unsigned first = static_cast<unsigned>(code[s]) << (kBits - l);
      std::fill(table_ + first, table_ + first + (1u << (kBits - l)), entry);
      continue;
    }
    // Codes longer than kBits share one sub-table per kBits-bit prefix, flagged in the primary
    // slot, with the sub-table's start in its high half.
    unsigned prefix = code[s] >> (l - kBits);
    if (!(table_[prefix] & kSubFlag)) {
      std::fill(table_ + nextSub, table_ + nextSub + (1u << kSubBits), kInvalidEntry);
      table_[prefix] = static_cast<uint32_t>(nextSub) << 16 | kSubFlag;
      nextSub += 1u << kSubBits;
    }
    unsigned base = table_[prefix] >> 16;
    unsigned low = (code[s] & ((1u << (l - kBits)) - 1)) << (kMaxCodeLen - l);
    std::fill(table_ + base + low, table_ + base + low + (1u << (kMaxCodeLen - l)), entry);
  }
  return true;
}

template <unsigned kSyms, unsigned kBits>
void HuffmanTable<kSyms, kBits>::BuildSingle(unsigned sym) {
  // Every primary slot yields sym, with a length field of zero.
  std::fill(table_, table_ + (1u << kBits), static_cast<uint32_t>(sym) << 16);
}

// The decoders' three tables: char/length, positions, code lengths.
template class HuffmanTable<kNC, 12>;
template class HuffmanTable<kMaxNP, 8>;
template class HuffmanTable<kNT, 8>;

}  // namespace lha
