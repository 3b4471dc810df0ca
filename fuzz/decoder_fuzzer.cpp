// Any bytes as one entry's packed data, for every method the codec decodes: the first
// byte picks the method, the next three the original size. A decoder must end with a
// status, never write past the size it was given, never read past its packed data, and
// not claim success short of the size.
//
// QUILLET_FUZZ_METHOD=-lh1- (say) pins the method, so that one decoder gets all the time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_streams.h"
#include "unlha32/codec/byte_input.h"
#include "unlha32/codec/decoder.h"

namespace {

const char* const kMethods[] = {"-lh0-", "-lh1-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lz4-", "-lzs-", "-lz5-", "-pm0-", "-pm1-", "-lhx-", "-pm2-", "-lh3-", "-lh2-"};
constexpr size_t kCount = sizeof kMethods / sizeof kMethods[0];

class CountingSink : public lha::Sink {
 public:
  bool Write(const uint8_t*, size_t n) override {
    written += n;
    return true;
  }
  unsigned long long Tell() const override { return written; }
  bool Seek(unsigned long long p) override {
    written = p;
    return true;
  }
  unsigned long long written = 0;
};

const char* pinned = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* m = std::getenv("QUILLET_FUZZ_METHOD")) {
    if (!lha::MakeDecoder(m)) {
      std::fprintf(stderr, "QUILLET_FUZZ_METHOD: no decoder for %s\n", m);
      std::exit(2);
    }
    pinned = m;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string method = pinned ? pinned : kMethods[data[0] % kCount];
  const unsigned long long original = data[1] | data[2] << 8 | (data[3] & 0x0F) << 16;  // up to 1 MiB
  const size_t packed = size - 4;
  auto decoder = lha::MakeDecoder(method);
  if (!decoder) std::abort();
  // Packed data followed by bytes of a next entry, which the decoder must not take.
  std::vector<uint8_t> bytes(data + 4, data + size);
  bytes.insert(bytes.end(), 64, 0xA5);
  fuzz::BytesSource src(bytes.data(), bytes.size());
  lha::ByteInput in(src);
  CountingSink sink;
  lha::DataOut out(sink);
  lha::Status s = decoder->Decode(in, packed, original, out);
  if (sink.written > original) std::abort();
  if (in.Position() > packed) std::abort();
  // Stored data shorter than its size is left to the generic layer's count check.
  const bool stored = method == "-lh0-" || method == "-lz4-" || method == "-pm0-";
  if (s == lha::Status::Ok && !stored && sink.written != original) std::abort();
  return 0;
}
