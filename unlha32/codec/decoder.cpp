/*
 * Maps a method id to its decoder and runs one entry through it. DataOut sits between the decoder
 * and the caller's Sink and folds each chunk into a running CRC-16 and byte count. DecodeEntry
 * compares those with the entry's stored size and CRC once the decoder returns Ok.
 */
#include "unlha32/codec/decoder.h"

#include "unlha32/codec/method.h"

namespace lha {

bool DataOut::Write(const uint8_t* p, size_t n) {
  if (n == 0) return true;
  // The CRC and count include every byte offered, counted before the sink is asked to take it.
  crc_ = Crc16(p, n, crc_);
  count_ += n;
  return sink_.Write(p, n);
}

std::unique_ptr<Decoder> MakeDecoder(const std::string& method) {
  if (method == "-lh0-" || method == "-lz4-" || method == "-pm0-") return MakeStoredDecoder();
  if (method == "-lh1-") return MakeLh1Decoder();
  if (method == "-lh2-") return MakeLh2Decoder();
  if (method == "-lh3-") return MakeLh3Decoder();
  if (method == "-lh4-") return MakeLzhDecoder<Lh4>();
  if (method == "-lh5-") return MakeLzhDecoder<Lh5>();
  if (method == "-lh6-") return MakeLzhDecoder<Lh6>();
  if (method == "-lh7-") return MakeLzhDecoder<Lh7>();
  if (method == "-lhx-") return MakeLzhDecoder<Lhx>();
  if (method == "-lzs-") return MakeLzsDecoder();
  if (method == "-lz5-") return MakeLz5Decoder();
  if (method == "-pm1-") return MakePm1Decoder();
  if (method == "-pm2-") return MakePm2Decoder();
  return nullptr;
}

Status DecodeEntry(Decoder& decoder, ByteInput& in, const Entry& e, Sink& out, unsigned long long& consumed) {
  unsigned long long start = in.Position();
  DataOut data(out, e.crc);
  Status s = decoder.Decode(in, e.packedSize, e.size, data);
  // consumed is set on failure too, as how far the decoder read.
  consumed = in.Position() - start;
  if (s != Status::Ok) return s;
  // A decoder's Ok still fails here when the byte count or the CRC differs.
  if (data.Count() != e.size || data.Crc() != e.crc) return Status::DataCrc;
  return Status::Ok;
}

}  // namespace lha
