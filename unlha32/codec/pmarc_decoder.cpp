// PMarc's methods. Both code literals as positions in a move-to-front list of byte
// values. -pm1-: literal runs and copies over a 16 KiB window, literals picked by one of
// 32 fixed byte-class codes. -pm2-: small canonical codes sent in the stream and re-sent
// on a fixed schedule, over an 8 KiB window.
#include <algorithm>
#include <cstring>
#include <vector>

#include "unlha32/codec/bit_reader.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/ring_output.h"

namespace lha {
namespace {

// The byte-class codes, a to f, as PMarc defines them: "<class><bits>" items. Table 17
// is PMarc's own broken one (two strings each for d and e, none for a and b); 31 has none.
const char* const kClassCodes[32] = {
    "a0000 b0001 c001 d01 e10 f11",   "a000 b001 c010 f011 d10 e11",   "a000 b001 c01 d10 e110 f111",
    "a00 b010 c011 d10 e110 f111",    "a00 b010 d011 c10 e110 f111",   "a00 b010 e0110 f0111 c10 d11",
    "a00 b01 c100 d101 e110 f111",    "a00 b01 c100 e1010 f1011 d11",  "a00 b01 c10 d110 e1110 f1111",
    "a0 b1000 f1001 c101 d110 e111",  "a0 b1000 e10010 f10011 c101 d11", "a0 b1000 c1001 d101 e110 f111",
    "a0 b100 c1010 f1011 d110 e111",  "a0 b100 c101 d110 e1110 f1111", "a0 b100 d1010 e10110 f10111 c11",
    "a0 b10 c1100 d1101 e1110 f1111", "a0 b10 c110 d1110 e11110 f11111", "d000 d10 e001 e11 c01",
    "a00 b010 e011 c10 d11",          "a00 b01 c10 d110 e111",         "a0 b1000 e1001 c101 d11",
    "a0 b100 c101 d110 e111",         "a0 b100 d1010 e1011 c11",       "a0 b10 c110 d1110 e1111",
    "a000 b001 c01 d1",               "a00 b010 d011 c1",              "a00 b01 c10 d11",
    "a0 b100 d101 c11",               "a0 b10 c110 d111",              "a0 b10 c11",
    "a0 b1",                          ""};

// Each class: where it starts in the list and how many bits pick the byte within it.
constexpr unsigned kClassBase[6] = {0, 16, 32, 64, 128, 192};
constexpr unsigned kClassBits[6] = {4, 4, 5, 6, 6, 6};

constexpr unsigned kMaxDistance = 10816;

class ClassCode {
 public:
  // For each code length 1..5, the class of each code, or -1.
  void Set(const char* codes) {
    std::memset(byLength_, -1, sizeof byLength_);
    empty_ = *codes == '\0';
    for (const char* p = codes; *p;) {
      int cls = *p++ - 'a';
      unsigned code = 0, len = 0;
      for (; *p == '0' || *p == '1'; ++p, ++len) code = code << 1 | static_cast<unsigned>(*p - '0');
      byLength_[len][code] = static_cast<int8_t>(cls);
      while (*p == ' ') ++p;
    }
  }
  // -1 where the bits reach no class (the broken table's a and b).
  int Decode(BitReader& br) const {
    if (empty_) return 0;
    br.Refill();
    unsigned code = 0;
    for (unsigned len = 1; len <= 5; ++len) {
      code = code << 1 | br.Get(1);
      if (byLength_[len][code] >= 0) return byLength_[len][code];
    }
    return -1;
  }

 private:
  int8_t byLength_[6][32];
  bool empty_ = false;
};

class MoveToFront {
 public:
  void Reset() {
    size_t i = 0;
    auto range = [&](unsigned from, unsigned to) {
      for (unsigned v = from; v <= to; ++v) list_[i++] = static_cast<uint8_t>(v);
    };
    range(0x20, 0x7F);
    range(0x00, 0x1F);
    range(0xA0, 0xDF);
    range(0x80, 0x9F);
    range(0xE0, 0xFF);
  }
  uint8_t At(unsigned k) const { return list_[k]; }
  void ToFront(uint8_t b) {
    uint8_t* at = std::find(list_, list_ + 256, b);
    std::memmove(list_ + 1, list_, static_cast<size_t>(at - list_));
    list_[0] = b;
  }

 private:
  uint8_t list_[256];
};

class Pm1Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override;

 private:
  // The bits of a field; PMarc asks for some only once enough has been written.
  static unsigned Field(BitReader& br, unsigned n) { return br.Bits(n); }
  static unsigned RunLength(BitReader& br);
  static unsigned CopyLength(BitReader& br);

  std::vector<uint8_t> input_, ring_, staging_;
  ClassCode classes_;
  MoveToFront mtf_;
};

unsigned Pm1Decoder::RunLength(BitReader& br) {
  unsigned x = Field(br, 2);
  if (x < 3) return 1 + x;
  unsigned y = Field(br, 3);
  if (y < 7) return 4 + y;
  unsigned z = Field(br, 4);
  if (z < 14) return 11 + z;
  return z == 14 ? 25 + Field(br, 6) : 89 + Field(br, 7);
}

unsigned Pm1Decoder::CopyLength(BitReader& br) {
  unsigned x = Field(br, 2);
  if (x < 3) return 3 + x;
  unsigned y = Field(br, 3);
  if (y < 5) return 6 + y;
  if (y == 5) return 11 + Field(br, 2);
  if (y == 6) return 15 + Field(br, 3);
  unsigned z = Field(br, 6);
  if (z < 62) return 23 + z;
  return z == 62 ? 85 + Field(br, 5) : 117 + Field(br, 7);
}

Status Pm1Decoder::Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) {
  BitReader br(in, packed, input_);
  RingOutput ring(out, ring_, staging_, 14, 0, 0);
  mtf_.Reset();
  unsigned long long done = 0;
  Status status = Status::Ok;
  auto put = [&](uint8_t b) {
    ring.Put(b);
    mtf_.ToFront(b);
    ++done;
  };
  // Streams may end short of their last command's bits: the reader supplies zeros past
  // the packed data, and every command writes, so the size bounds the loop.
  auto copy = [&]() {
    const unsigned long long p0 = done;
    unsigned range;
    if (!Field(br, 1)) {
      if (p0 >= 576 && Field(br, 1)) range = 4;
      else range = p0 >= 64 ? Field(br, 1) : 0;
    } else {
      if (p0 >= 64 && !Field(br, 1)) range = 3;
      else range = (p0 >= 2624 ? Field(br, 1) : 1) ? 2 : 5;
    }
    unsigned len = range <= 1 ? 2 : CopyLength(br);
    unsigned p;
    switch (range) {
      case 0:
      case 2: p = Field(br, 6); break;
      case 1: p = 64 + Field(br, 8); break;
      case 3: p = 64 + Field(br, p0 < 320 ? 8 : 9); break;
      case 4: p = 576 + Field(br, p0 < 832 ? 8 : p0 < 1088 ? 9 : p0 < 1600 ? 10 : 11); break;
      default:
        p = 2624 + Field(br, p0 < 2880 ? 8 : p0 < 3136 ? 9 : p0 < 3648 ? 10 : p0 < 4672 ? 11 : p0 < 6720 ? 12 : 13);
        break;
    }
    const unsigned dist = p + 1;
    if (dist > p0 || dist > kMaxDistance) return false;
    for (unsigned k = 0; k < len && done < size; ++k) put(ring.Ring()[(ring.Pos() - dist) & 0x3FFF]);
    return true;
  };

  classes_.Set(kClassCodes[Field(br, 5)]);
  while (done < size && !ring.Failed()) {
    if (br.ReadFailed()) break;
    if (!Field(br, 1)) {
      if (!copy()) {
        status = Status::DataCrc;
        break;
      }
      continue;
    }
    const unsigned run = RunLength(br);
    for (unsigned i = 0; i < run && done < size; ++i) {
      int cls = classes_.Decode(br);
      if (cls < 0) {
        status = Status::DataCrc;
        break;
      }
      put(mtf_.At(kClassBase[cls] + Field(br, kClassBits[cls])));
    }
    if (status != Status::Ok) break;
    if (run != 216 && done < size && !copy()) {
      status = Status::DataCrc;
      break;
    }
  }
  if (!ring.Flush()) return Status::WriteError;
  if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
  return status;
}

// A canonical code over at most 32 symbols, read bit by bit.
class SmallCode {
 public:
  static constexpr unsigned kMaxLen = 24;
  // False when the lengths over-subscribe the code space or one is too long.
  bool Build(const uint8_t* len, unsigned n) {

    single_ = -1;
    std::memset(count_, 0, sizeof count_);
    for (unsigned s = 0; s < n; ++s) {
      if (len[s] > kMaxLen) return false;
      ++count_[len[s]];
    }
    count_[0] = 0;
    unsigned long room = 1;
    for (unsigned l = 1; l <= kMaxLen; ++l) {
      room <<= 1;
      if (count_[l] > room) return false;
      room -= count_[l];
    }
    unsigned k = 0;
    for (unsigned l = 1; l <= kMaxLen; ++l)
      for (unsigned s = 0; s < n; ++s)
        if (len[s] == l) order_[k++] = static_cast<uint8_t>(s);
    return true;
  }
  void BuildSingle(unsigned sym) { single_ = static_cast<int>(sym); }
  // -1 for a code that no symbol has.
  int Decode(BitReader& br) const {
    if (single_ >= 0) return single_;
    uint32_t code = 0, first = 0, index = 0;
    br.Refill();
    for (unsigned l = 1; l <= kMaxLen; ++l) {
      code = code << 1 | br.Get(1);
      if (code - first < count_[l]) return order_[index + (code - first)];
      index += count_[l];
      first = (first + count_[l]) << 1;
    }
    return -1;
  }

 private:
  int single_ = 0;
  unsigned count_[kMaxLen + 1];
  uint8_t order_[32];
};

class Pm2Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override;

 private:
  bool ReadCodeTree(BitReader& br);
  bool ReadOffsetTree(BitReader& br, unsigned entries);

  std::vector<uint8_t> input_, ring_, staging_;
  SmallCode codes_, offsets_;
  unsigned codeCount_ = 0, codeMin_ = 0;  // N and m of the last code tree
  MoveToFront mtf_;
};

bool Pm2Decoder::ReadCodeTree(BitReader& br) {
  codeCount_ = br.Bits(5);
  codeMin_ = br.Bits(3);
  if (codeCount_ == 0) return false;
  if (codeMin_ == 0) {
    codes_.BuildSingle(codeCount_ - 1);
    return true;
  }
  const unsigned width = br.Bits(3);
  uint8_t len[32];
  for (unsigned s = 0; s < codeCount_; ++s) {
    unsigned v = br.Bits(width);
    len[s] = static_cast<uint8_t>(v == 0 ? 0 : std::min(codeMin_ + v - 1, SmallCode::kMaxLen + 1));
  }
  return codes_.Build(len, codeCount_);
}

// Symbols 9 and up need it; a table of zeros keeps the one before.
bool Pm2Decoder::ReadOffsetTree(BitReader& br, unsigned entries) {
  if (codeCount_ < 10 || (codeCount_ == 29 && codeMin_ == 0)) return true;
  uint8_t len[8];
  unsigned used = 0, last = 0;
  for (unsigned t = 0; t < entries; ++t) {
    len[t] = static_cast<uint8_t>(br.Bits(3));
    if (len[t]) {
      ++used;
      last = t;
    }
  }
  if (used == 0) return true;
  if (used == 1) {
    offsets_.BuildSingle(last);
    return true;
  }
  return offsets_.Build(len, entries);
}

// Literal symbols: where in the list, and how many bits more.
constexpr unsigned kLiteralBase[8] = {0, 8, 16, 32, 64, 96, 128, 192};
constexpr unsigned kLiteralBits[8] = {3, 3, 4, 5, 5, 5, 6, 6};
// Copy symbols 23 to 27: the length's base and its extra bits.
constexpr unsigned kLongBase[5] = {17, 25, 33, 65, 129};
constexpr unsigned kLongBits[5] = {3, 3, 5, 6, 7};

Status Pm2Decoder::Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) {
  BitReader br(in, packed, input_);
  RingOutput ring(out, ring_, staging_, 13, ' ', 0);
  mtf_.Reset();
  offsets_.BuildSingle(0);
  unsigned long long done = 0, next = 1024;
  auto damaged = [&]() {
    if (!ring.Flush()) return Status::WriteError;
    if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
    return Status::DataCrc;
  };
  br.Bits(1);  // unused
  if (size > 0 && (!ReadCodeTree(br) || !ReadOffsetTree(br, 5))) return damaged();
  while (done < size && !ring.Failed()) {
    if (br.Overrun()) return damaged();
    // The tables are re-sent as the output passes fixed marks.
    if (done >= next) {
      bool ok = true;
      if (next < 4096) {
        ok = ReadOffsetTree(br, next == 1024 ? 6 : 7);
      } else if (br.Bits(1)) {
        ok = ReadCodeTree(br) && ReadOffsetTree(br, 8);
      } else if (next == 4096) {
        ok = ReadOffsetTree(br, 8);
      }
      if (!ok) return damaged();
      next = next < 4096 ? next * 2 : next + 4096;
    }
    const int sym = codes_.Decode(br);
    if (sym < 0 || sym > 28) return damaged();
    if (sym < 8) {
      const unsigned k = kLiteralBase[sym] + br.Bits(kLiteralBits[sym]);
      const uint8_t b = mtf_.At(k);
      ring.Put(b);
      mtf_.ToFront(b);
      ++done;
      continue;
    }
    unsigned len;
    if (sym <= 22) len = static_cast<unsigned>(sym) - 6;
    else if (sym <= 27) len = kLongBase[sym - 23] + br.Bits(kLongBits[sym - 23]);
    else len = 256;
    unsigned p = 0;
    if (sym == 8) {
      p = br.Bits(6);
    } else if (sym < 28) {
      const int t = offsets_.Decode(br);
      if (t < 0) return damaged();
      p = t == 0 ? br.Bits(6) : (1u << (t + 5)) + br.Bits(static_cast<unsigned>(t) + 5);
    }
    const uint32_t dist = p + 1;
    for (unsigned k = 0; k < len && done < size; ++k) {
      const uint8_t b = ring.Ring()[(ring.Pos() - dist) & 0x1FFF];
      ring.Put(b);
      mtf_.ToFront(b);
      ++done;
    }
  }
  if (!ring.Flush()) return Status::WriteError;
  if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
  return Status::Ok;
}

}  // namespace

std::unique_ptr<Decoder> MakePm2Decoder() { return std::unique_ptr<Decoder>(new Pm2Decoder); }

std::unique_ptr<Decoder> MakePm1Decoder() { return std::unique_ptr<Decoder>(new Pm1Decoder); }

}  // namespace lha
