#include <map>
#include <memory>

#include "unlha32/codec/byte_input.h"
#include "unlha32/codec/decoder.h"
#include "unlha32/codec/header.h"
#include "unlha32/codec/lha.h"
#include "unlha32/codec/mac_binary.h"

namespace lha {
namespace {

// Some Unix ports packed these methods against a window of zeros instead of spaces for a
// while; their data fails the CRC when decoded as everybody else's.
bool MayNeedZeroWindow(const Entry& e) {
  if (e.osId != 'U') return false;
  for (const char* m : {"-lh1-", "-lh5-", "-lh6-", "-lh7-"})
    if (e.method == m) return true;
  return false;
}

}  // namespace

bool CarriesData(const Entry& e) { return e.packedSize > 0 && e.method != "-lhd-"; }

struct Reader::State {
  explicit State(Source& src) : in(src) {}
  ByteInput in;
  Entry entry;
  bool haveEntry = false;
  bool dataTouched = false;           // Extract or Skip already ran for this entry
  unsigned long long unread = 0;      // packed bytes of the entry still ahead in the source
  Status stopped = Status::Ok;        // once set, the archive cannot be followed further
  bool endMarker = false;             // End came from a zero byte, not from the source running out
  std::map<std::string, std::unique_ptr<Decoder>> decoders;  // kept: their buffers are large

  Decoder* DecoderFor(const std::string& method) {
    auto it = decoders.find(method);
    if (it != decoders.end()) return it->second.get();
    auto d = MakeDecoder(method);
    if (!d) return nullptr;
    return (decoders[method] = std::move(d)).get();
  }

  // One decoding of the entry's data from where the input stands.
  Status DecodeData(Decoder& decoder, Sink& out) {
    unsigned long long consumed = 0;
    if (!MayBeMacBinary(entry)) return DecodeEntry(decoder, in, entry, out, consumed);
    MacBinarySink mac(out, entry);
    return DecodeEntry(decoder, in, entry, mac, consumed);
  }

  Status PassRest() {
    if (unread > 0 && !in.Skip(unread)) {
      unread = 0;
      stopped = in.Failed() ? Status::ReadError : Status::Truncated;
      return stopped;
    }
    unread = 0;
    return Status::Ok;
  }
};

Reader::Reader(Source& src) : s_(new State(src)) {}
Reader::~Reader() = default;

Status Reader::Next(Entry& e) {
  if (s_->stopped != Status::Ok) return s_->stopped;
  if (s_->haveEntry && s_->PassRest() != Status::Ok) return s_->stopped;
  s_->haveEntry = false;
  const unsigned long long at = s_->in.Position();
  Status s = ReadHeader(s_->in, s_->entry);
  if (s == Status::End) s_->endMarker = s_->in.Position() > at;
  if (s != Status::Ok) {
    s_->stopped = s;
    return s;
  }
  s_->haveEntry = true;
  s_->dataTouched = false;
  s_->unread = s_->entry.packedSize;
  e = s_->entry;
  return Status::Ok;
}

Status Reader::Extract(Sink& out) {
  if (s_->stopped != Status::Ok) return s_->stopped;
  if (!s_->haveEntry || s_->dataTouched) return Status::ReadError;  // once per entry, after Next
  const Entry& e = s_->entry;
  if (e.isSymlink || (e.isDirectory && !CarriesData(e))) {
    s_->dataTouched = true;
    return Status::Ok;  // nothing to write: folders are made and links refused by the caller
  }
  Decoder* decoder = s_->DecoderFor(e.method);
  if (!decoder) return Status::UnknownMethod;
  s_->dataTouched = true;
  const unsigned long long dataAt = s_->in.Position(), outAt = out.Tell();
  Status s = s_->DecodeData(*decoder, out);
  // The retry writes the whole size from where the first try began, and the first try
  // wrote no more than that: nothing of it outlives a good second one.
  if (s == Status::DataCrc && MayNeedZeroWindow(e) && decoder->SetWindowFill(0)) {
    if (s_->in.Reposition(dataAt) && out.Seek(outAt)) s = s_->DecodeData(*decoder, out);
    decoder->SetWindowFill(' ');
  }
  const unsigned long long consumed = s_->in.Position() - dataAt;
  s_->unread -= consumed <= s_->unread ? consumed : s_->unread;
  if (s == Status::Truncated || s == Status::ReadError) s_->stopped = s;
  return s;
}

bool Reader::EndedWithMarker() const { return s_->stopped == Status::End && s_->endMarker; }

Status Reader::Skip() {
  if (s_->stopped != Status::Ok) return s_->stopped;
  if (!s_->haveEntry) return Status::ReadError;
  s_->dataTouched = true;
  return s_->PassRest();
}

}  // namespace lha
