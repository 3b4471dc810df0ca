// Entry data as two kinds of other writers made it, built here from the format's facts (no
// such archive is at hand): files wrapped in MacBinary by a Mac archiver, and streams packed
// against a window of zeros by some Unix ports.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/codec/hand_built.h"
#include "unlha32/codec/adaptive_huffman.h"
#include "unlha32/codec/block_encoder.h"
#include "unlha32/codec/method.h"

namespace codec_test {

inline void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

// The hand-built level-2 headers' time (2023-05-06), counted from 1904 as a Mac does.
constexpr uint32_t kMacTimeOfHeaders = 1683376440u + 2082844800u;

// A MacBinary stream as the Mac archiver stores it: a 128-byte header, the data fork, the
// resource fork, the whole padded to a multiple of 128 bytes.
struct MacFile {
  std::string name;          // in the header
  Bytes data, resource;
  uint32_t modified = kMacTimeOfHeaders;  // seconds since 1904
};
constexpr size_t kMacNameLength = 0x01, kMacName = 0x02, kMacDataSize = 0x53, kMacResourceSize = 0x57,
                 kMacModified = 0x5F;

inline Bytes MacBinary(const MacFile& f) {
  Bytes b(128, 0);
  b[kMacNameLength] = static_cast<uint8_t>(f.name.size());
  std::copy(f.name.begin(), f.name.end(), b.begin() + kMacName);
  const char typeAndCreator[] = "TEXTttxt";  // bytes the wrapper may hold: not checked
  std::copy(typeAndCreator, typeAndCreator + 8, b.begin() + 0x41);
  PutBe32(b, kMacDataSize, static_cast<uint32_t>(f.data.size()));
  PutBe32(b, kMacResourceSize, static_cast<uint32_t>(f.resource.size()));
  PutBe32(b, 0x5B, f.modified);  // created
  PutBe32(b, kMacModified, f.modified);
  b.insert(b.end(), f.data.begin(), f.data.end());
  b.insert(b.end(), f.resource.begin(), f.resource.end());
  b.resize((b.size() + 127) / 128 * 128, 0);
  return b;
}

// One level-2 entry of packed data whose header claims `content`; a folder in the path
// (ASCII, '\\' separated) goes in the folder extension.
inline Bytes PackedEntry(const std::string& method, const std::string& path, const Bytes& packed, const Bytes& content,
                         char os) {
  std::vector<Extension> exts = {{0x00, {0, 0}}};
  const size_t cut = path.rfind('\\');
  exts.push_back({0x01, ToBytes(cut == std::string::npos ? path : path.substr(cut + 1))});
  if (cut != std::string::npos) exts.push_back({0x02, ToBytes(path.substr(0, cut) + "\xFF")});
  return Level2With(method, packed, static_cast<uint32_t>(content.size()), CrcOf(content), exts, 0, os);
}

// How a wrapped file should come out.
enum class MacOut { Whole, DataFork, ResourceFork };

struct MacCase {
  const char* name;
  MacOut want;
  void (*change)(Bytes& wrapped);  // a field spoilt on purpose, or nothing
  std::string path = "notes.txt";  // of the entry
  char os = 'm';
  MacFile file = {"notes.txt", TextBytes(6829, 7), RandomBytes(300, 8)};
  std::string method = "-lh0-";
};

inline void PrintTo(const MacCase& c, std::ostream* os) { *os << c.name; }

inline Bytes MacExpected(const MacCase& c, const Bytes& wrapped) {
  return c.want == MacOut::Whole ? wrapped : c.want == MacOut::DataFork ? c.file.data : c.file.resource;
}

// Each condition for unwrapping met, then each broken in turn.
inline std::vector<MacCase> MacCases() {
  auto unchanged = [](Bytes&) {};
  std::vector<MacCase> v = {
      {"AllConditionsHold", MacOut::DataFork, unchanged},
      {"EntryInAFolderComparesItsLastName", MacOut::DataFork, unchanged, "docs\\notes.txt"},
      {"EmptyDataForkGivesTheResourceFork", MacOut::ResourceFork, unchanged, "notes.txt", 'm',
       {"notes.txt", {}, RandomBytes(300, 8)}},
      {"BothForksEmptyGiveAnEmptyFile", MacOut::DataFork, unchanged, "notes.txt", 'm', {"notes.txt", {}, {}}},
      {"TimeAtThe1970Bound", MacOut::DataFork, unchanged, "notes.txt", 'm',
       {"notes.txt", TextBytes(6829, 7), RandomBytes(300, 8), 2082844800u}},
      {"PackedWithLh5AndLargerThanAWrite", MacOut::DataFork, unchanged, "big.dat", 'm',
       {"big.dat", TextBytes(150000, 9), RandomBytes(1000, 10)}, "-lh5-"},
      {"TimeBefore1970", MacOut::Whole, unchanged, "notes.txt", 'm',
       {"notes.txt", TextBytes(6829, 7), RandomBytes(300, 8), 2082844799u}},
      {"FirstByteSet", MacOut::Whole, [](Bytes& b) { b[0] = 1; }},
      {"Byte4ASet", MacOut::Whole, [](Bytes& b) { b[0x4A] = 1; }},
      {"Byte52Set", MacOut::Whole, [](Bytes& b) { b[0x52] = 1; }},
      {"Byte63Set", MacOut::Whole, [](Bytes& b) { b[0x63] = 1; }},
      {"Byte7FSet", MacOut::Whole, [](Bytes& b) { b[0x7F] = 1; }},
      {"OtherName", MacOut::Whole, unchanged, "other.txt"},
      {"NameOfOtherCase", MacOut::Whole, unchanged, "Notes.txt"},
      {"NameLengthOneShort", MacOut::Whole, [](Bytes& b) { --b[kMacNameLength]; }},
      {"ByteAfterTheNameSet", MacOut::Whole, [](Bytes& b) { b[0x40] = 'x'; }},
      // The same 64 bytes in the header as in the entry name: only the length is wrong.
      {"NameLengthPast63", MacOut::Whole,
       [](Bytes& b) {
         b[kMacNameLength] = 64;
         b[0x41] = 'x';
       },
       std::string(64, 'x'), 'm', {std::string(63, 'x'), TextBytes(6829, 7), RandomBytes(300, 8)}},
      {"DataSizeDisagrees", MacOut::Whole, [](Bytes& b) { b[kMacDataSize + 2] ^= 1; }},  // 256 bytes more
      {"ResourceSizeDisagrees", MacOut::Whole, [](Bytes& b) { b[kMacResourceSize + 2] ^= 1; }},
      {"ShorterThanAHeader", MacOut::Whole, [](Bytes& b) { b.resize(100); }},
      {"OsIdOfUnix", MacOut::Whole, unchanged, "notes.txt", 'U'},
      {"OsIdOfMsDos", MacOut::Whole, unchanged, "notes.txt", 'M'},
  };
  return v;
}

const Bytes kPlainNext = ToBytes("the plain entry behind the odd one");

// The case's entry (its wrapped file, spoilt as the case says), then a plain one; wrapped
// receives the stream as stored.
inline Bytes MacArchive(const MacCase& c, Bytes& wrapped) {
  wrapped = MacBinary(c.file);
  c.change(wrapped);
  lha::PackResult r;
  const Bytes packed = c.method == "-lh5-" ? PackedLzh<lha::Lh5>(wrapped, r) : wrapped;
  return Archive({PackedEntry(c.method, c.path, packed, wrapped, c.os), Level0("next.txt", kPlainNext, 0x20)});
}

// A plan of LZSS steps: a literal byte, or a copy of `len` bytes from `dist` back.
struct Step {
  unsigned len;  // 0: the literal
  unsigned dist;
  uint8_t literal;
};
using Plan = std::vector<Step>;

inline void AddText(Plan& p, const std::string& s) {
  for (char c : s) p.push_back({0, 0, static_cast<uint8_t>(c)});
}

// What a plan decodes to when the window starts filled with `fill`: LZSS at its plainest.
inline Bytes Expand(const Plan& plan, uint8_t fill) {
  Bytes out;
  for (const Step& s : plan) {
    if (s.len == 0) {
      out.push_back(s.literal);
      continue;
    }
    for (unsigned k = 0; k < s.len; ++k) {
      const long from = static_cast<long>(out.size()) - static_cast<long>(s.dist);
      out.push_back(from < 0 ? fill : out[static_cast<size_t>(from)]);
    }
  }
  return out;
}

// A file that begins with zero bytes, packed by a writer whose window started as zeros:
// its first copies reach back before the start, one of them half into the data.
inline Plan ZeroLedPlan() {
  Plan p;
  p.push_back({40, 300, 0});
  AddText(p, "a file that starts with zeros, as binary files do\n");
  p.push_back({30, 120, 0});
  AddText(p, "and then text again: ");
  p.push_back({20, 60, 0});
  AddText(p, "the end\n");
  return p;
}

// The plan as one -lh5-/-lh6-/-lh7- block, coded by the codec's own block encoder.
template <class Params>
Bytes PackPlanLzh(const Plan& plan) {
  auto block = std::make_unique<lha::BlockSymbols>();
  for (const Step& s : plan) {
    if (s.len == 0) block->Literal(s.literal);
    else block->Match(s.len, s.dist);
  }
  lha::SymbolCounts counts;
  counts.Clear();
  counts.Add(*block, 0, block->n);
  lha::BitWriter bits;
  lha::BlockLengths lengths;
  lha::EncodeBlock(*block, 0, block->n, counts, Params::kNP, Params::kPBit, bits, lengths);
  bits.Finish();
  return Bytes(bits.Data(), bits.Data() + bits.Size());
}

// The plan as -lh1-: symbols by the adaptive tree, then a copy's offset, its high six bits
// by the fixed canonical code (lengths 3, 4, 5, 6, 7, 8 for 0, 1-3, 4-11, 12-23, 24-47,
// 48-63), the low six as they are.
inline Bytes PackPlanLh1(const Plan& plan) {
  auto highLength = [](unsigned h) { return h == 0 ? 3u : h < 4 ? 4u : h < 12 ? 5u : h < 24 ? 6u : h < 48 ? 7u : 8u; };
  uint32_t highCode[64];
  uint32_t code = 0;
  for (unsigned h = 0; h < 64; ++h) {
    if (h > 0) code = (code + 1) << (highLength(h) - highLength(h - 1));
    highCode[h] = code;
  }
  lha::AdaptiveTree tree(314);
  MsbBits w;
  for (const Step& s : plan) {
    const unsigned c = s.len == 0 ? s.literal : s.len + 253;
    for (uint8_t bit : tree.Code(c)) w.Put(bit, 1);
    tree.Update(c);
    if (s.len == 0) continue;
    const unsigned p = s.dist - 1;
    w.Put(highCode[p >> 6], highLength(p >> 6));
    w.Put(p & 63, 6);
  }
  return w.Finish();
}

inline Bytes PackPlan(const std::string& method, const Plan& plan) {
  if (method == "-lh1-") return PackPlanLh1(plan);
  if (method == "-lh5-") return PackPlanLzh<lha::Lh5>(plan);
  if (method == "-lh4-") return PackPlanLzh<lha::Lh4>(plan);
  if (method == "-lh6-") return PackPlanLzh<lha::Lh6>(plan);
  return PackPlanLzh<lha::Lh7>(plan);
}


}  // namespace codec_test
