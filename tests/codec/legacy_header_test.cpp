// Headers as older tools and other systems wrote them: level 3, OS-9's misstated level-2
// totals, Amiga notes after a NUL in the name, 0xFF separators, 64-bit sizes, folders
// stored as files (empty, or with data on the Amiga), PMarc's comments. Each archive has a plain entry behind the odd one, so that a
// reader that lost its place in the stream shows it.
#include <gtest/gtest.h>

#include "tests/codec/archive_util.h"
#include "tests/codec/hand_built.h"

namespace codec_test {
namespace {

const Bytes kData = ToBytes("data of an entry that other tools wrote");
const Bytes kNext = ToBytes("the plain entry behind it");

Bytes Size64(unsigned long long packed, unsigned long long size) {
  Bytes b;
  Put32(b, static_cast<uint32_t>(packed));
  Put32(b, static_cast<uint32_t>(packed >> 32));
  Put32(b, static_cast<uint32_t>(size));
  Put32(b, static_cast<uint32_t>(size >> 32));
  return b;
}

struct Want {
  std::string path;
  bool folder;
  unsigned long long size;
  lha::Status extract;
};

struct Case {
  const char* name;
  Bytes odd;  // the entry under test, followed in the archive by a plain one
  Want want;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  const unsigned long long n = kData.size();
  const uint16_t crc = CrcOf(kData), none = CrcOf({});
  const Bytes crcField = {0, 0};
  return {
      {"Level3FileInAFolder",
       Level3("-lh0-", kData, {{0x00, crcField}, {0x01, ToBytes("b.txt")}, {0x02, ToBytes("dir\xFF")}}),
       {"dir\\b.txt", false, n, lha::Status::Ok}},
      {"Level3Folder", Level3("-lhd-", {}, {{0x01, {}}, {0x02, ToBytes("sub\xFF")}}), {"sub", true, 0, lha::Status::Ok}},
      {"Level2TotalTwoShortOs9_68k", Level2With("-lh0-", kData, static_cast<uint32_t>(n), crc, {{0x01, ToBytes("k.txt")}}, -2, 'K'),
       {"k.txt", false, n, lha::Status::Ok}},
      {"Level2TotalOnePastTheChainOs9_6809",
       Level2With("-lh0-", kData, static_cast<uint32_t>(n), crc, {{0x00, crcField}, {0x01, ToBytes("p.txt")}}, 1, '9'),
       {"p.txt", false, n, lha::Status::Ok}},
      {"Level0NoteAfterNul", Level0(std::string("n.txt\0a file note", 17), kData, 0x20), {"n.txt", false, n, lha::Status::Ok}},
      {"Level1NoteAfterNul", Level1("-lh0-", std::string("m.txt\0note", 10), kData, {}), {"m.txt", false, n, lha::Status::Ok}},
      {"Level0FFSeparators", Level0("dir\xFFsub\xFF" "f.txt", kData, 0x20), {"dir\\sub\\f.txt", false, n, lha::Status::Ok}},
      // The 32-bit fields hold the low bits only; the data here is short of the size.
      {"Level2SizeOver4GiB",
       Level2With("-lh0-", kData, static_cast<uint32_t>(n), crc, {{0x01, ToBytes("big.bin")}, {0x42, Size64(n, (1ull << 32) + n)}}),
       {"big.bin", false, (1ull << 32) + n, lha::Status::DataCrc}},
      {"EmptyStoredEntryEndingInASeparator", Level0("OLD\\", {}, 0x20), {"OLD", true, 0, lha::Status::Ok}},
      {"EmptyStoredEntryWithTheFolderAttribute", Level0("OLDER", {}, 0x10), {"OLDER", true, 0, lha::Status::Ok}},
      {"AmigaNamelessEntryInAFolder", Level2With("-lh0-", {}, 0, none, {{0x01, {}}, {0x02, ToBytes("d\xFF")}}, 0, 'A'),
       {"d", true, 0, lha::Status::Ok}},
      // Half-width katakana after a 'U' would read as a link's mode in a Unix area.
      {"PmarcCommentIsNoUnixArea", Level0("PM.TXT", kData, 0x20, ToBytes("U\xB1\xB2\xB3\xB4\xB5\xB6\xA7"), "-pm0-"),
       {"PM.TXT", false, n, lha::Status::Ok}},
      {"EmptyFileStaysAFile", Level0("EMPTY.TXT", {}, 0x20), {"EMPTY.TXT", false, 0, lha::Status::Ok}},
      // Old Amiga tools: a folder as a stored entry with a size and data, which lhasa tests
      // but makes no file of.
      {"AmigaFolderStoredWithData", Level1("-lh0-", "d/", kData, {}, 'A'), {"d", true, n, lha::Status::Ok}},
      {"AmigaFolderStoredWithDamagedData", [&] {
         Bytes b = Level1("-lh0-", "d/", kData, {}, 'A');
         b[b.size() - 1] ^= 0x01;
         return b;
       }(),
       {"d", true, n, lha::Status::DataCrc}},
      {"StoredEntryWithDataEndingInASeparator", Level0("OLD/", kData, 0x20), {"OLD", true, n, lha::Status::Ok}},
      {"AmigaArchivedBitIsNoFolder", Level2With("-lh0-", {}, 0, none, {{0x01, ToBytes("e")}, {0x40, {0x10, 0}}}, 0, 'A'),
       {"e", false, 0, lha::Status::Ok}},
  };
}

class LegacyHeaders : public ::testing::TestWithParam<Case> {};

TEST_P(LegacyHeaders, ReadAsTheirWritersMeantThem) {
  const Case& c = GetParam();
  const Bytes archive = Archive({c.odd, Level0("next.txt", kNext, 0x20)});
  for (size_t chunk : {static_cast<size_t>(-1), size_t{3}}) {
    lha::Status end;
    auto entries = ReadArchive(archive, end, chunk);
    EXPECT_EQ(end, lha::Status::End);
    ASSERT_EQ(entries.size(), 2u);
    const auto& e = entries[0];
    EXPECT_EQ(e.entry.path, c.want.path);
    EXPECT_EQ(e.entry.isDirectory, c.want.folder);
    EXPECT_EQ(e.entry.size, c.want.size);
    EXPECT_EQ(e.status, c.want.extract);
    if (!c.want.folder && c.want.extract == lha::Status::Ok) {
      EXPECT_TRUE(e.data == (c.want.size ? kData : Bytes()));
    }
    EXPECT_EQ(entries[1].entry.path, "next.txt");
    EXPECT_EQ(entries[1].status, lha::Status::Ok);
    EXPECT_TRUE(entries[1].data == kNext);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LegacyHeaders, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Level 3 damaged where its 4-byte fields or its CRC disagree: reported as a bad header.
TEST(LegacyHeadersDamaged, Level3FieldsThatDisagreeAreReported) {
  const Bytes good = Level3("-lh0-", kData, {{0x00, {0, 0}}, {0x01, ToBytes("b.txt")}});
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
    lha::Status want;
  } cases[] = {
      {"byte of the name", 40, 'c', lha::Status::HeaderCrc},
      {"word size", 0, 2, lha::Status::BadHeader},
      {"total below the fixed part", 24, 8, lha::Status::BadHeader},
      {"total past 1 MiB", 27, 1, lha::Status::BadHeader},
      {"extension size below its own fields", 28, 3, lha::Status::BadHeader},
  };
  ASSERT_EQ(good[40], 'b');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    bad[c.at] = c.value;
    lha::Status end;
    auto entries = ReadArchive(Archive({bad}), end);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(end, c.want);
  }
}

}  // namespace
}  // namespace codec_test
