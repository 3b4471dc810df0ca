// PMarc's -pm1-: literal runs and copies over a 16 KiB window, literals as positions in
// a move-to-front list of byte values, picked by one of 32 fixed byte-class codes.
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
  void Set(const char* spec) {
    std::memset(byLength_, -1, sizeof byLength_);
    empty_ = *spec == '\0';
    for (const char* p = spec; *p;) {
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

}  // namespace

std::unique_ptr<Decoder> MakePm1Decoder() { return std::unique_ptr<Decoder>(new Pm1Decoder); }

}  // namespace lha
