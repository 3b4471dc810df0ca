// -pm2- streams made here from the format's facts (no tool on this machine writes them),
// for lhasa to judge, and our reader after it: fixed code lengths, greedy matches, and
// every re-sent table the schedule asks for.
#pragma once

#include <map>
#include <vector>

#include "tests/codec/streams.h"

namespace codec_test {

// `resend`: at every other mark from 4096 on, send the code tree again.
inline Bytes PackPm2(const Bytes& data, bool resend) {
  MsbBits w;
  // All 29 symbols with 5-bit codes (N 29, m 1, fields of 3 bits, v 5): symbol s is s.
  auto codeTree = [&]() {
    w.Put(29, 5);
    w.Put(1, 3);
    w.Put(3, 3);
    for (int s = 0; s < 29; ++s) w.Put(5, 3);
  };
  // k offset symbols of 3 bits each: t is t.
  auto offsetTree = [&](unsigned k) {
    for (unsigned t = 0; t < k; ++t) w.Put(3, 3);
  };
  std::vector<uint8_t> mtf;
  for (unsigned v = 0x20; v <= 0x7F; ++v) mtf.push_back(static_cast<uint8_t>(v));
  for (unsigned v = 0x00; v <= 0x1F; ++v) mtf.push_back(static_cast<uint8_t>(v));
  for (unsigned v = 0xA0; v <= 0xDF; ++v) mtf.push_back(static_cast<uint8_t>(v));
  for (unsigned v = 0x80; v <= 0x9F; ++v) mtf.push_back(static_cast<uint8_t>(v));
  for (unsigned v = 0xE0; v <= 0xFF; ++v) mtf.push_back(static_cast<uint8_t>(v));
  auto toFront = [&](uint8_t b) {
    for (size_t i = 0; i < mtf.size(); ++i)
      if (mtf[i] == b) {
        mtf.erase(mtf.begin() + static_cast<long>(i));
        break;
      }
    mtf.insert(mtf.begin(), b);
  };
  static const unsigned kBase[9] = {0, 8, 16, 32, 64, 96, 128, 192, 256};
  static const unsigned kBits[8] = {3, 3, 4, 5, 5, 5, 6, 6};
  static const unsigned kLongBase[6] = {17, 25, 33, 65, 129, 257};
  static const unsigned kLongBits[5] = {3, 3, 5, 6, 7};

  w.Put(0, 1);
  codeTree();
  offsetTree(5);
  std::map<uint32_t, std::vector<size_t>> seen;  // three bytes -> where they started
  size_t pos = 0, next = 1024;
  while (pos < data.size()) {
    if (pos >= next) {
      if (next < 4096) {
        offsetTree(next == 1024 ? 6 : 7);
      } else {
        const bool again = resend && (next / 4096) % 2 == 1;
        w.Put(again, 1);
        if (again) {
          codeTree();
          offsetTree(8);
        } else if (next == 4096) {
          offsetTree(8);
        }
      }
      next = next < 4096 ? next * 2 : next + 4096;
    }
    size_t bestLen = 0, bestDist = 0;
    if (pos + 3 <= data.size()) {
      const uint32_t key = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16;
      auto& list = seen[key];
      for (size_t i = list.size(); i-- > 0 && list.size() - i <= 64;) {
        const size_t dist = pos - list[i];
        if (dist > 8192) break;
        size_t len = 0;
        while (len < 256 && pos + len < data.size() && data[pos + len] == data[pos + len - dist]) ++len;
        if (len > bestLen) bestLen = len, bestDist = dist;
      }
    }
    if (bestLen < 3 && pos >= 2 && pos + 2 <= data.size() && data[pos] == data[pos - 1] && data[pos + 1] == data[pos - 1])
      bestLen = 2, bestDist = 1;  // a two-byte copy, symbol 8
    const size_t step = bestLen >= 2 ? bestLen : 1;
    if (bestLen >= 2) {
      const unsigned p = static_cast<unsigned>(bestDist - 1);
      if (bestLen == 2) {
        w.Put(8, 5);
        w.Put(p, 6);
      } else if (bestLen == 256 && p == 0) {
        w.Put(28, 5);
      } else {
        if (bestLen <= 16) {
          w.Put(static_cast<uint32_t>(bestLen + 6), 5);
        } else {
          unsigned s = 0;
          while (bestLen >= kLongBase[s + 1]) ++s;
          w.Put(23 + s, 5);
          w.Put(static_cast<uint32_t>(bestLen - kLongBase[s]), kLongBits[s]);
        }
        unsigned t = 0;
        while (p >= (64u << t)) ++t;
        w.Put(t, 3);
        if (t == 0) w.Put(p, 6);
        else w.Put(p - (1u << (t + 5)), t + 5);
      }
    } else {
      unsigned k = 0;
      while (mtf[k] != data[pos]) ++k;
      unsigned s = 0;
      while (k >= kBase[s + 1]) ++s;
      w.Put(s, 5);
      w.Put(k - kBase[s], kBits[s]);
    }
    for (size_t i = 0; i < step; ++i) {
      toFront(data[pos + i]);
      if (pos + i + 3 <= data.size())
        seen[data[pos + i] | data[pos + i + 1] << 8 | data[pos + i + 2] << 16].push_back(pos + i);
    }
    pos += step;
  }
  return w.Finish();
}

}  // namespace codec_test
