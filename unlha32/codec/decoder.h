// Decoders keyed by method id, behind one generic layer that checks the data CRC.
#pragma once

#include <memory>
#include <string>

#include "unlha32/codec/byte_input.h"
#include "unlha32/codec/lha.h"

namespace lha {

// Where decoded bytes go: the caller's Sink, with the CRC and count kept on the way.
class DataOut {
 public:
  // `expected`: the entry's CRC, for a decoder whose format has variants that only the
  // CRC tells apart; the generic layer still does the check.
  explicit DataOut(Sink& sink, uint16_t expected = 0) : sink_(sink), expected_(expected) {}
  bool Write(const uint8_t* p, size_t n);
  uint16_t Crc() const { return crc_; }
  unsigned long long Count() const { return count_; }
  uint16_t Expected() const { return expected_; }

 private:
  Sink& sink_;
  uint16_t expected_;
  uint16_t crc_ = 0;
  unsigned long long count_ = 0;
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Writes exactly `size` bytes to out, reading at most `packed` bytes from in. A decoder
  // is used for one entry after another: it keeps its buffers.
  // Damaged data gives DataCrc; the CRC itself is checked by DecodeEntry.
  virtual Status Decode(ByteInput& in, unsigned long long packed, unsigned long long size, DataOut& out) = 0;
  // The byte the history window starts filled with from now on (spaces until set); false
  // for a decoder that does not offer the choice.
  virtual bool SetWindowFill(uint8_t) { return false; }
};

// Null for a method this codec does not decode.
std::unique_ptr<Decoder> MakeDecoder(const std::string& method);
std::unique_ptr<Decoder> MakeStoredDecoder();
std::unique_ptr<Decoder> MakeLh1Decoder();
std::unique_ptr<Decoder> MakeLh2Decoder();
std::unique_ptr<Decoder> MakeLh3Decoder();
std::unique_ptr<Decoder> MakeLzsDecoder();
std::unique_ptr<Decoder> MakeLz5Decoder();
std::unique_ptr<Decoder> MakePm1Decoder();
std::unique_ptr<Decoder> MakePm2Decoder();
template <class Params>
std::unique_ptr<Decoder> MakeLzhDecoder();

// Decodes the entry whose data starts at `in` with the decoder for its method, consuming
// at most e.packedSize bytes; returns a decoder's failure, or DataCrc when the CRC disagrees.
Status DecodeEntry(Decoder& decoder, ByteInput& in, const Entry& e, Sink& out, unsigned long long& consumed);

}  // namespace lha
