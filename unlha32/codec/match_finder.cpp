#include "unlha32/codec/match_finder.h"

#include <algorithm>
#include <cstring>

namespace lha {
namespace {

constexpr unsigned kReadChunk = 512 * 1024;  // bytes read per slide of the buffer
constexpr unsigned kPad = 16;                // the 8-byte compares may read past the data
constexpr unsigned kChain3 = 4;              // three-byte candidates tried at most
constexpr unsigned kExact = 16;              // bytes of a match priced one by one

// Common prefix length of a and b, at most max. Little-endian targets only: the first
// differing byte is the lowest set byte of the xor.
unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned max) {
  unsigned n = 0;
  while (n < max) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    uint64_t d = x ^ y;
    if (d) return std::min(max, n + static_cast<unsigned>(__builtin_ctzll(d) >> 3));
    n += 8;
  }
  return max;
}

}  // namespace

MatchFinder::MatchFinder(unsigned windowBits, const MatchTuning& tuning)
    : tuning_(tuning),
      windowBits_(windowBits),
      window_(1u << windowBits),
      windowMask_(window_ - 1),
      hashBits_(std::min(windowBits + 2, 16u)),
      buf_(2 * window_ + kReadChunk + kPad, 0),
      head_(size_t{1} << hashBits_, kNil),
      prev_(window_, kNil),
      head3_(size_t{1} << kHash3Bits, kNil),
      prev3_(window_, kNil) {}

void MatchFinder::Reset() {
  // The chains are kept: the new file goes on after the old one in the buffer, and
  // floor_ hides all before it. Clearing the heads cost more than packing a small file.
  pos_ = floor_ = avail_;
  read_ = 0;
  crc_ = 0;
  ended_ = false;
}

bool MatchFinder::Fill(Source& src) {
  const unsigned capacity = static_cast<unsigned>(buf_.size()) - kPad;
  while (!ended_ && Ahead() < kLookahead) {
    if (avail_ == capacity) Slide();
    long long got = src.Read(&buf_[avail_], capacity - avail_);
    if (got < 0 || static_cast<unsigned long long>(got) > capacity - avail_) return false;
    if (got == 0) {
      ended_ = true;
      break;
    }
    crc_ = Crc16(&buf_[avail_], static_cast<size_t>(got), crc_);
    avail_ += static_cast<unsigned>(got);
    read_ += static_cast<unsigned long long>(got);
  }
  return true;
}

// Keeps at least one window behind the current position, moving by whole windows so
// that prev_, indexed by position modulo the window, stays valid.
void MatchFinder::Slide() {
  unsigned delta = (pos_ - window_) / window_ * window_;
  std::memmove(buf_.data(), buf_.data() + delta, avail_ - delta);
  pos_ -= delta;
  avail_ -= delta;
  floor_ = floor_ > delta ? floor_ - delta : 0;
  const int32_t d = static_cast<int32_t>(delta);
  auto rebase = [d](int32_t& v) { v = v >= d ? v - d : kNil; };
  std::for_each(head_.begin(), head_.end(), rebase);
  std::for_each(prev_.begin(), prev_.end(), rebase);
  std::for_each(head3_.begin(), head3_.end(), rebase);
  std::for_each(prev3_.begin(), prev3_.end(), rebase);
  near3_ = kNil;
}

unsigned MatchFinder::Best(int32_t cand, unsigned atLeast, const Prices& prices, unsigned& dist, int& gain) const {
  unsigned max = std::min(kMaxMatch, Ahead());
  if (max < kThreshold || atLeast >= max) return 0;
  const uint8_t* cur = &buf_[pos_];
  const int32_t limit =
      std::max(static_cast<int32_t>(pos_) - static_cast<int32_t>(window_) + 1, static_cast<int32_t>(floor_));
  unsigned chain = atLeast >= tuning_.good ? tuning_.chain >> 2 : tuning_.chain;
  unsigned nice = std::min(tuning_.nice, max);
  // The literals a match would replace, priced one by one over its first bytes (as far
  // as a candidate needs): a short match over cheap bytes saves less than the average
  // literal suggests.
  int spelled[kExact + 1];
  const unsigned exact = std::min(max, kExact);
  unsigned priced = 0;
  spelled[0] = 0;
  auto saving = [&](unsigned len, unsigned d) {
    for (const unsigned upto = std::min(len, exact); priced < upto; ++priced)
      spelled[priced + 1] = spelled[priced] + 16 * static_cast<int>(prices.Literal(cur[priced]));
    int lits = len <= exact ? spelled[len] : spelled[exact] + static_cast<int>((len - exact) * prices.literal16);
    return lits - 16 * static_cast<int>(prices.Length(len) + prices.Distance(d));
  };
  unsigned best = atLeast;
  while (cand >= limit && chain-- > 0) {
    const uint8_t* m = &buf_[static_cast<unsigned>(cand)];
    if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
      unsigned len = MatchLength(m, cur, max);
      if (len > best) {
        // Nearer candidates come first: a farther one must be longer to save more.
        unsigned d = pos_ - static_cast<unsigned>(cand);
        int g = saving(len, d);
        if (g > gain) {
          best = len;
          dist = d;
          gain = g;
          if (len >= nice) break;
        }
      }
    }
    cand = prev_[static_cast<unsigned>(cand) & windowMask_];
  }
  // Only where the four-byte chain gave nothing: a three-byte match rarely beats one.
  if (best < kThreshold + 1 && atLeast < kThreshold) {
    unsigned chain3 = kChain3;
    for (int32_t c3 = near3_; c3 >= limit && chain3-- > 0; c3 = prev3_[static_cast<unsigned>(c3) & windowMask_]) {
      const uint8_t* m = &buf_[static_cast<unsigned>(c3)];
      if (m[0] != cur[0] || m[1] != cur[1] || m[2] != cur[2]) continue;
      unsigned len = MatchLength(m, cur, max);
      unsigned d = pos_ - static_cast<unsigned>(c3);
      int g = saving(len, d);
      if (g > gain) {
        best = len;
        dist = d;
        gain = g;
        if (len >= nice) return best;
      }
      break;
    }
  }
  return best > atLeast ? best : 0;
}

}  // namespace lha
