// -lh2-: LHA 2.x's experimental adaptive method. -lh1-'s adaptive tree over lengths up to
// 256 and an 8 KiB window, the offset's high seven bits by a second adaptive tree that
// grows with the output. jLHA's writer counts one thing differently (see AdaptiveTree);
// its streams are told from LHA's by the CRC, so the packed data is held in memory and
// decoded again by jLHA's rule when LHA's does not give the entry's CRC.
#include <algorithm>
#include <vector>

#include "unlha32/codec/adaptive_huffman.h"
#include "unlha32/codec/bit_reader.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/ring_output.h"

namespace lha {
namespace {

constexpr unsigned kSymbols = 286;
constexpr unsigned kEscape = 285;
constexpr unsigned kHighs = 128;
// LHA wrote -lh2- only for small files; larger entries are decoded once, by LHA's rule.
constexpr unsigned long long kMaxHeld = 16u << 20;

class MemorySource : public Source {
 public:
  MemorySource(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  long long Read(uint8_t* buf, size_t n) override {
    size_t k = std::min(n, n_ - pos_);
    std::copy(p_ + pos_, p_ + pos_ + k, buf);
    pos_ += k;
    return static_cast<long long>(k);
  }

 private:
  const uint8_t* p_;
  size_t n_, pos_ = 0;
};

class MemorySink : public Sink {
 public:
  explicit MemorySink(std::vector<uint8_t>& data) : data_(data) { data_.clear(); }
  bool Write(const uint8_t* p, size_t n) override {
    data_.insert(data_.end(), p, p + n);
    return true;
  }
  unsigned long long Tell() const override { return data_.size(); }
  bool Seek(unsigned long long) override { return false; }

 private:
  std::vector<uint8_t>& data_;
};

class Lh2Decoder : public Decoder {
 public:
  Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) override;

 private:
  Status DecodeWith(bool jlhaRule, ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out);

  AdaptiveTree chars_{kSymbols};
  AdaptiveTree highs_{kHighs};
  std::vector<uint8_t> input_, ring_, staging_, held_, first_, second_;
};

Status Lh2Decoder::DecodeWith(bool jlhaRule, ByteInput& in, unsigned long long packed, unsigned long long size,
                              DataOut& out) {
  BitReader br(in, packed, input_);
  RingOutput ring(out, ring_, staging_, 13, ' ', 0);
  chars_.Reset();
  highs_.ResetGrowing(jlhaRule);
  unsigned long long done = 0;
  while (done < size && !br.Overrun() && !ring.Failed()) {
    const unsigned c = chars_.Decode(br);
    chars_.Update(c);
    if (c < 256) {
      ring.Put(static_cast<uint8_t>(c));
      ++done;
      continue;
    }
    const unsigned len = c == kEscape ? 32 + br.Bits(8) : c - 253;
    while (highs_.Count() < kHighs && done > 64ull * highs_.Count()) highs_.Add(highs_.Count());
    const unsigned high = highs_.Decode(br);
    highs_.Update(high);
    const uint32_t dist = (high << 6 | br.Bits(6)) + 1;
    const uint32_t n = static_cast<uint32_t>(std::min<unsigned long long>(len, size - done));
    ring.CopyBack(dist, n);
    done += n;
  }
  if (!ring.Flush()) return Status::WriteError;
  if (br.ReadFailed()) return in.Failed() ? Status::ReadError : Status::Truncated;
  return done < size ? Status::DataCrc : Status::Ok;
}

Status Lh2Decoder::Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) {
  if (packed > kMaxHeld || size > kMaxHeld) return DecodeWith(false, in, packed, size, out);
  held_.resize(static_cast<size_t>(packed));
  const size_t got = in.Read(held_.data(), held_.size());
  const Status shortfall = got < held_.size() ? (in.Failed() ? Status::ReadError : Status::Truncated) : Status::Ok;
  held_.resize(got);
  Status byLha = Status::Ok;
  for (bool jlhaRule : {false, true}) {
    MemorySource src(held_.data(), held_.size());
    ByteInput from(src);
    MemorySink sink(jlhaRule ? second_ : first_);
    DataOut data(sink);
    Status s = DecodeWith(jlhaRule, from, held_.size(), size, data);
    if (!jlhaRule) byLha = s;
    if (s == Status::Ok && data.Crc() == out.Expected()) {
      if (!out.Write((jlhaRule ? second_ : first_).data(), data.Count())) return Status::WriteError;
      return shortfall;
    }
  }
  // Neither rule gives the CRC: LHA's output goes on, for the generic layer to report.
  if (!out.Write(first_.data(), first_.size())) return Status::WriteError;
  return shortfall != Status::Ok ? shortfall : byLha;
}

}  // namespace

std::unique_ptr<Decoder> MakeLh2Decoder() { return std::unique_ptr<Decoder>(new Lh2Decoder); }

}  // namespace lha
