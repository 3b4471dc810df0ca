// The codec's building blocks where a fault would hide in a round trip: CRC values,
// Huffman length limits and decode tables, archive search in programs, path cleaning.
#include <gtest/gtest.h>

#include "tests/codec/hand_built.h"
#include "tests/codec/streams.h"
#include "unlha32/codec/bit_writer.h"
#include "unlha32/codec/byte_input.h"
#include "unlha32/codec/header.h"
#include "unlha32/codec/huffman.h"
#include "unlha32/codec/method.h"

namespace codec_test {
namespace {

TEST(Crc16, KnownValues) {
  const std::string check = "123456789";
  EXPECT_EQ(lha::Crc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xBB3D);
  const uint8_t one[] = {1}, ff[] = {0xFF};
  EXPECT_EQ(lha::Crc16(one, 1), 0xC0C1);
  EXPECT_EQ(lha::Crc16(ff, 1), 0x4040);
  // Chained over pieces as over the whole.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(check.data());
  EXPECT_EQ(lha::Crc16(p + 4, 5, lha::Crc16(p, 4)), 0xBB3D);
}

// Fibonacci frequencies make the deepest possible Huffman tree; the packer also asks
// for flatter lengths of the same counts (a constant added to each), which must be
// complete codes too, leaving unused symbols without a code.
TEST(Huffman, LengthsStayWithin16AndFormACompleteCode) {
  for (unsigned n : {19u, 40u, 510u}) {
    std::vector<uint32_t> freq(n, 0);
    uint32_t a = 1, b = 1;
    for (unsigned i = 0; i < n && i < 40; ++i) {
      freq[i] = a;
      uint32_t c = a + b;
      a = b;
      b = c;
    }
    for (unsigned i = 40; i < n; ++i) freq[i] = i % 7 == 0 ? 0 : 1;
    std::vector<uint16_t> order(n);
    const unsigned used = lha::OrderByFrequency(freq.data(), n, order.data());
    for (uint32_t add : {0u, 1u, 8u}) {
      std::vector<uint8_t> len(n);
      if (add == 0)
        lha::BuildLengths(freq.data(), n, 16, len.data());
      else
        lha::BuildLengthsInOrder(freq.data(), order.data(), used, add, n, 16, len.data());
      unsigned long kraft = 0;
      for (unsigned i = 0; i < n; ++i) {
        if (freq[i] == 0) {
          EXPECT_EQ(len[i], 0) << i;
          continue;
        }
        EXPECT_GE(len[i], 1) << i;
        EXPECT_LE(len[i], 16) << i;
        kraft += 1ul << (16 - len[i]);
      }
      EXPECT_EQ(kraft, 1ul << 16) << n << " symbols, " << add << " added";
    }
  }
}

TEST(Huffman, DecodeTableReadsBackWhatCanonicalCodesWrote) {
  std::vector<uint32_t> freq(lha::kNC);
  Rng r(5);
  for (auto& f : freq) f = r.Next() % 7 == 0 ? 0 : 1 + (r.Next() % 1000) * (r.Next() % 1000);
  freq[3] = 1u << 30;  // very short and
  freq[7] = 1;         // very long codes
  uint8_t len[lha::kNC];
  uint16_t code[lha::kNC];
  lha::BuildLengths(freq.data(), lha::kNC, 16, len);
  lha::MakeCodes(len, lha::kNC, code);

  std::vector<unsigned> symbols;
  for (int i = 0; i < 5000; ++i) {
    unsigned s = r.Next() % lha::kNC;
    if (len[s]) symbols.push_back(s);
  }
  lha::BitWriter w;
  w.Reserve(symbols.size() * 2 + 16);
  for (unsigned s : symbols) w.Put(code[s], len[s]);
  w.Finish();

  MemorySource src(Bytes(w.Data(), w.Data() + w.Size()));
  lha::ByteInput in(src);
  std::vector<uint8_t> buffer;
  lha::BitReader br(in, w.Size(), buffer);
  auto table = std::make_unique<lha::HuffmanTable<lha::kNC, 12>>();
  ASSERT_TRUE(table->Build(len, lha::kNC));
  for (unsigned s : symbols) {
    br.Refill();
    ASSERT_EQ(table->Decode(br), s);
  }
  EXPECT_FALSE(br.Overrun());
}

TEST(Huffman, OversubscribedLengthsAreRefused) {
  uint8_t len[lha::kNT] = {1, 1, 1};
  lha::HuffmanTable<lha::kNT, 8> table;
  EXPECT_FALSE(table.Build(len, lha::kNT));
  uint8_t tooLong[lha::kNT] = {1, 17};
  EXPECT_FALSE(table.Build(tooLong, lha::kNT));
}

TEST(FindArchiveStart, FindsTheFirstRealHeader) {
  // A small archive of ours.
  MemorySink sink;
  {
    lha::Writer w(sink);
    MemorySource data(ToBytes("payload payload payload"));
    lha::Entry e;
    e.path = "p.txt";
    ASSERT_EQ(w.AddFile(e, data, lha::Method::Lh5), lha::Status::Ok);
    ASSERT_EQ(w.Finish(), lha::Status::Ok);
  }
  const Bytes archive = sink.data;
  EXPECT_EQ(lha::FindArchiveStart(archive.data(), archive.size()), 0);

  // A program stub that quotes a method id of its own before the archive.
  Bytes stub = ToBytes("MZ");
  stub.resize(3000, 0x90);
  const std::string decoy = "xx-lh5-this is no header at all, only text.";
  std::copy(decoy.begin(), decoy.end(), stub.begin() + 500);
  Bytes program = stub;
  program.insert(program.end(), archive.begin(), archive.end());
  EXPECT_EQ(lha::FindArchiveStart(program.data(), program.size()), static_cast<long long>(stub.size()));
  EXPECT_EQ(lha::FindArchiveStart(stub.data(), stub.size()), -1);
  EXPECT_EQ(lha::FindArchiveStart(program.data(), 10), -1);

  // A damaged first header is still where the archive starts: the reader reports it,
  // where passing over it would let the second entry stand in for the whole archive.
  Bytes damaged = program;
  damaged[stub.size() + 30] ^= 0x01;
  EXPECT_EQ(lha::FindArchiveStart(damaged.data(), damaged.size()), static_cast<long long>(stub.size()));
  // A damaged level is no header start, but its method id still shows where one was.
  damaged[stub.size() + 20] = 9;
  EXPECT_NE(lha::FindArchiveStart(damaged.data(), damaged.size()), static_cast<long long>(stub.size()));
  EXPECT_EQ(lha::FindMethodId(damaged.data(), damaged.size()), 500) << "the decoy comes first";
  EXPECT_EQ(lha::FindMethodId(damaged.data() + 600, damaged.size() - 600), static_cast<long long>(stub.size() - 600));
}

// Behind a program's image: zero padding or a tool's own data is passed over, anything that
// could be a damaged first header is not, so the Reader reports it where it is.
TEST(FindAppendedArchive, PassesOverPaddingAndToolDataButNeverADamagedHeader) {
  const Bytes first = Level0("first.txt", ToBytes("the first file"), 0x20);
  const Bytes archive = Archive({first, Level2("second.txt", ToBytes("the second file"))});
  const Bytes data = ToolDataAfterImage();
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  Bytes lostLevel = archive;
  lostLevel[lha::kLevelOffset] = 9;
  Bytes lostMethod = archive;
  lostMethod[3] = 'x';  // "-lx0-": no method id left, its sizes still tell where it ends
  Bytes noSize = archive;
  noSize[0] = 0;
  Bytes quotesMethod = ToBytes("Unpacks -lh5- archives of any size.\r\n");
  const struct {
    const char* what;
    Bytes bytes;
    lha::Appended want;
    size_t at;
  } cases[] = {
      {"the archive at once", archive, lha::Appended::Archive, 0},
      {"zero padding", join({Bytes(64, 0), archive}), lha::Appended::Archive, 64},
      {"the tool's data", join({data, archive}), lha::Appended::Archive, data.size()},
      // A zero first is where a size was lost: a damaged first header, not padding.
      {"a zero, then the tool's data", join({Bytes(16, 0), data, archive}), lha::Appended::Damaged, 0},
      {"a damaged level", lostLevel, lha::Appended::Archive, 0},
      {"the tool's data, then a damaged level", join({data, lostLevel}), lha::Appended::Archive, 0},
      {"a damaged method id", lostMethod, lha::Appended::Archive, 0},
      {"data quoting a method id", join({quotesMethod, archive}), lha::Appended::Archive, 0},
      {"a zero size", join({noSize}), lha::Appended::Archive, 0},
      {"a single zero, then the tool's data", join({Bytes(1, 0), data, archive}), lha::Appended::Damaged, 0},
      {"only the tool's data", data, lha::Appended::None, 0},
      {"nothing", Bytes(), lha::Appended::None, 0},
  };
  for (const auto& c : cases) {
    size_t at = 12345;
    EXPECT_EQ(lha::FindAppendedArchive(c.bytes.data(), c.bytes.size(), at), c.want) << c.what;
    EXPECT_EQ(at, c.at) << c.what;
  }
}

TEST(ProgramImageEnd, TheProgramsOwnHeadersTell) {
  // An MS-DOS program: 512-byte pages, the last one used so far (0 for whole).
  Bytes dos(3000, 0x90);
  dos[0] = 'M';
  dos[1] = 'Z';
  std::fill(dos.begin() + 0x3C, dos.begin() + 0x40, 0);  // no PE header
  const struct {
    unsigned lastPage, pages;
    long long end;
  } cases[] = {{100, 4, 1636}, {0, 2, 1024}, {511, 2, 1023}, {0, 0, -1}, {512, 2, -1}};
  for (const auto& c : cases) {
    dos[2] = static_cast<uint8_t>(c.lastPage);
    dos[3] = static_cast<uint8_t>(c.lastPage >> 8);
    dos[4] = static_cast<uint8_t>(c.pages);
    dos[5] = 0;
    EXPECT_EQ(lha::ProgramImageEnd(dos.data(), dos.size()), c.end) << c.lastPage << " " << c.pages;
  }
  Bytes text = ToBytes(std::string(100, 'x'));
  EXPECT_FALSE(lha::IsProgram(text.data(), text.size()));
  EXPECT_EQ(lha::ProgramImageEnd(text.data(), text.size()), -1);
}

TEST(SafePath, CleansOrRefuses) {
  const struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"a\\b\\c.txt", true, "a\\b\\c.txt"},
      {"a/b/c.txt", true, "a\\b\\c.txt"},
      {"\\abs\\x", true, "abs\\x"},
      {"/tmp/absolute_path.txt", true, "tmp\\absolute_path.txt"},
      {"C:\\Windows\\x", true, "Windows\\x"},
      {"c:rel", true, "rel"},
      {".\\a\\.\\b", true, "a\\b"},
      {"\\\\server\\share\\f", true, "server\\share\\f"},
      {"\x83\x5C\\\x95\x5C", true, "\x83\x5C\\\x95\x5C"},  // trail bytes 0x5C are no separators
      {"\x83\x5C", true, "\x83\x5C"},
      {"..\\evil", false, ""},
      {"foo\\..\\..\\evil", false, ""},
      {"a/../b", false, ""},
      {"a\\...\\b", false, ""},
      {"a\\. .\\b", false, ""},
      {"a\\b:stream", false, ""},
      {"x\\C:\\y", false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(lha::SafePath(c.in, out), c.ok) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
}  // namespace codec_test
