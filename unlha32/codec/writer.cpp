#include <algorithm>
#include <vector>

#include "unlha32/codec/header.h"
#include "unlha32/codec/lha.h"
#include "unlha32/codec/lzh_encoder.h"
#include "unlha32/codec/method.h"

namespace lha {
namespace {

constexpr unsigned long long kMaxSize = 0xFFFFFFFFull;  // 32-bit size fields; we write no 0x42
constexpr size_t kCopyChunk = 64 * 1024;               // bytes
// Packed bytes held back while they outrun the input read so far (see PackedSink).
constexpr size_t kMaxHeldBack = 256 * 1024;
// Packing data that does not shrink costs the full price of the search and gains
// nothing. A large file whose first stretch does not shrink is looked at in a few
// samples further on; when none of them shrinks either, it is stored at once.
constexpr unsigned long long kProbeMinSize = 512 * 1024;
constexpr unsigned long long kProbeSpan = 128 * 1024;
constexpr unsigned long long kSampleSize = 64 * 1024;
constexpr unsigned long long kSamples = 7;

// Saves at least 1 %: less is not worth the packing's time.
bool Shrinks(unsigned long long packed, unsigned long long size) { return packed * 100 < size * 99; }

// Where packed bytes go while packing. When the source can be re-read, nothing is
// written past what storing the file would cover: if packing does not pay, the stored
// copy then overwrites every packed byte and no stale tail is left in the archive.
// While probing, nothing is written until the first kProbeSpan bytes have shown whether
// they shrink, so that giving up then leaves nothing to undo.
class PackedSink : public PackedOut {
 public:
  PackedSink(Sink& out, bool canStore, bool probe) : out_(out), canStore_(canStore), probing_(probe) {}

  bool Put(const uint8_t* p, size_t n, unsigned long long inputRead) override {
    held_.insert(held_.end(), p, p + n);
    size_t allowed = held_.size();
    if (probing_) {
      allowed = 0;
    } else if (canStore_) {
      unsigned long long room = inputRead > written_ ? inputRead - written_ : 0;
      allowed = static_cast<size_t>(std::min<unsigned long long>(room, held_.size()));
    }
    if (allowed > 0) {
      if (!out_.Write(held_.data(), allowed)) return false;
      written_ += allowed;
      held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(allowed));
    }
    if (held_.size() > kMaxHeldBack) {
      abandoned_ = true;  // far behind already: storing will be smaller
      return false;
    }
    return true;
  }
  bool BlockDone(unsigned long long consumed, unsigned long long packed) override {
    if (!probing_ || consumed < kProbeSpan) return true;
    probing_ = false;
    flatStart_ = !Shrinks(packed, consumed);
    return !flatStart_;
  }
  bool FlushAll() {
    if (!held_.empty() && !out_.Write(held_.data(), held_.size())) return false;
    written_ += held_.size();
    held_.clear();
    return true;
  }
  bool Abandoned() const { return abandoned_; }
  // Packing stopped after a first stretch that did not shrink; nothing was written.
  bool FlatStart() const { return flatStart_; }

 private:
  Sink& out_;
  bool canStore_, probing_;
  std::vector<uint8_t> held_;
  unsigned long long written_ = 0;
  bool abandoned_ = false, flatStart_ = false;
};

Status Pack(Method m, Source& data, PackedOut& out, PackResult& r, PackBuffers& buffers) {
  return m == Method::Lh7 ? PackLzh<Lh7>(data, out, kMaxSize, r, buffers) : PackLzh<Lh5>(data, out, kMaxSize, r, buffers);
}

// At most `left` bytes of a source, for packing a sample of it.
class SourceWindow : public Source {
 public:
  SourceWindow(Source& src, unsigned long long left) : src_(src), left_(left) {}
  long long Read(uint8_t* buf, size_t n) override {
    if (n > left_) n = static_cast<size_t>(left_);
    if (n == 0) return 0;
    long long got = src_.Read(buf, n);
    if (got > 0) left_ -= static_cast<unsigned long long>(got);
    return got;
  }

 private:
  Source& src_;
  unsigned long long left_;
};

struct DroppedOut : PackedOut {
  bool Put(const uint8_t*, size_t, unsigned long long) override { return true; }
};

// Whether any of a few samples spread over the rest of the data shrinks when packed.
// True too when the source cannot be sampled: packing it all then finds out.
bool LaterPartShrinks(Method m, Source& data, unsigned long long size, PackBuffers& buffers) {
  if (size < kProbeSpan + kSampleSize) return true;
  const unsigned long long room = size - kProbeSpan - kSampleSize;
  const unsigned long long n = std::min<unsigned long long>(kSamples, room / kSampleSize + 1);
  for (unsigned long long i = 0; i < n; ++i) {
    unsigned long long at = kProbeSpan + (n > 1 ? room * i / (n - 1) : 0);
    if (!data.Seek(at)) return true;
    SourceWindow sample(data, kSampleSize);
    DroppedOut dropped;
    PackResult r;
    if (Pack(m, sample, dropped, r, buffers) != Status::Ok || r.size == 0 || Shrinks(r.packed, r.size)) return true;
  }
  return false;
}

Status CopyStored(Source& data, Sink& out, PackResult& r) {
  std::vector<uint8_t> buf(kCopyChunk);
  r = PackResult();
  for (;;) {
    long long got = data.Read(buf.data(), buf.size());
    if (got < 0 || static_cast<unsigned long long>(got) > buf.size()) return Status::ReadError;
    if (got == 0) break;
    size_t n = static_cast<size_t>(got);
    r.size += n;
    if (r.size > kMaxSize) return Status::TooLarge;
    r.crc = Crc16(buf.data(), n, r.crc);
    if (!out.Write(buf.data(), n)) return Status::WriteError;
  }
  r.packed = r.size;
  return Status::Ok;
}

}  // namespace

struct Writer::State {
  explicit State(Sink& o) : out(o) {}
  Sink& out;
  PackBuffers buffers;

  // Writes the header again with the final method, sizes and CRC, and returns to the end.
  Status Patch(const Entry& meta, unsigned long long headerPos, const char* method, const PackResult& r) {
    std::vector<uint8_t> h;
    Status s = BuildLevel2Header(meta, method, static_cast<uint32_t>(r.packed), static_cast<uint32_t>(r.size),
                                 r.crc, h);
    if (s != Status::Ok) return s;
    unsigned long long end = out.Tell();
    if (!out.Seek(headerPos) || !out.Write(h.data(), h.size()) || !out.Seek(end)) return Status::WriteError;
    return Status::Ok;
  }
  // A failed entry leaves the archive as it was before it, ready for the next one.
  Status Undo(unsigned long long headerPos, Status s) {
    out.Seek(headerPos);
    return s;
  }
};

Writer::Writer(Sink& out) : s_(new State(out)) {}
Writer::~Writer() = default;

Status Writer::AddFile(const Entry& meta, Source& data, Method m) {
  if (meta.size > kMaxSize) return Status::TooLarge;
  Sink& out = s_->out;
  const unsigned long long headerPos = out.Tell();
  const char* method = m == Method::Lh7 ? "-lh7-" : m == Method::Lh5 ? "-lh5-" : "-lh0-";
  std::vector<uint8_t> h;
  Status s = BuildLevel2Header(meta, method, 0, 0, 0, h);
  if (s != Status::Ok) return s;
  if (!out.Write(h.data(), h.size())) return s_->Undo(headerPos, Status::WriteError);
  const unsigned long long dataPos = out.Tell();

  PackResult r;
  if (m != Method::Stored) {
    const bool canStore = data.Rewind();  // nothing read yet: this only asks whether it can
    bool probe = canStore && meta.size >= kProbeMinSize;
    for (;;) {
      PackedSink sink(out, canStore, probe);
      s = Pack(m, data, sink, r, s_->buffers);
      if (s == Status::WriteError && sink.FlatStart()) {
        if (!LaterPartShrinks(m, data, meta.size, s_->buffers)) break;  // stored, as a whole
        // Some later part shrinks: the whole file is packed after all, from its start.
        if (!data.Rewind()) return s_->Undo(headerPos, Status::ReadError);
        probe = false;
        continue;
      }
      if (s == Status::WriteError && sink.Abandoned()) s = Status::Ok;
      if (s != Status::Ok) return s_->Undo(headerPos, s);
      bool store = canStore && (sink.Abandoned() || r.packed >= r.size);
      if (!store && r.size == 0) method = "-lh0-";  // an empty stream is stored, packed or not
      if (!store) {
        if (!sink.FlushAll()) return s_->Undo(headerPos, Status::WriteError);
        s = s_->Patch(meta, headerPos, method, r);
        return s == Status::Ok ? s : s_->Undo(headerPos, s);
      }
      break;
    }
    if (!out.Seek(dataPos)) return s_->Undo(headerPos, Status::WriteError);
    if (!data.Rewind()) return s_->Undo(headerPos, Status::ReadError);
  }
  s = CopyStored(data, out, r);
  if (s != Status::Ok) return s_->Undo(headerPos, s);
  s = s_->Patch(meta, headerPos, "-lh0-", r);
  return s == Status::Ok ? s : s_->Undo(headerPos, s);
}

Status Writer::AddDirectory(const Entry& meta) {
  std::vector<uint8_t> h;
  Status s = BuildLevel2Header(meta, "-lhd-", 0, 0, 0, h);
  if (s != Status::Ok) return s;
  return s_->out.Write(h.data(), h.size()) ? Status::Ok : Status::WriteError;
}

Status Writer::Finish() {
  const uint8_t end = 0;
  return s_->out.Write(&end, 1) ? Status::Ok : Status::WriteError;
}

}  // namespace lha
