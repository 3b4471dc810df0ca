// Reading archives other tools write (hand-built level 0 and 1 headers) and damaged ones.
#include <gtest/gtest.h>

#include "tests/codec/archive_util.h"
#include "tests/codec/hand_built.h"

namespace codec_test {
namespace {

// Checks the reader against hand-built level 0 and 1 archives and against damaged archives,
// through ReadArchive for whole lists and lha::Reader for call-by-call statuses. TwoFiles builds a
// two-entry -lh5- archive with our writer and finds where the second header starts. Each Damage
// case spoils that archive at a fixed offset or one derived from the second header, then states
// what Next, Extract and the following Next should report. The ReaderCalls tests check the order
// rules: Extract only after Next and before Skip, and End repeating once reached.
TEST(ReaderHeaders, Level0And1NamesAttributesAndData) {
  const Bytes hello = ToBytes("hello, world");
  Bytes unixExt = {'U', 0, 0, 0, 0, 0, 0xA4, 0x81, 0xE8, 0x03, 0xE8, 0x03};  // mode 0100644
  Bytes archive = Archive({
      Level0("dir\\\x83\x5C.txt", hello, 0x21),
      Level0("unix/sub/name", hello, 0x20, unixExt),
      Level1("-lh0-", "\x95\x5C", hello, {{0x02, ToBytes("a\xFF\x83\x5C\xFF")}, {0x40, {0x23, 0}}}),
      Level1("-lhd-", "", {}, {{0x02, ToBytes("folder\xFF")}}),
  });
  lha::Status end;
  auto entries = ReadArchive(archive, end, 5);
  ASSERT_EQ(end, lha::Status::End);
  ASSERT_EQ(entries.size(), 4u);
  // The expectations encode the reader's path rules: level-0 '/' separators come out as '\\', a
  // level-1 name is joined after the 0xFF-separated folder extension 0x02, extension 0x40
  // overrides the attributes (0x23), and a -lhd- entry is a folder with attributes 0x20 and no
  // data.
  const struct {
    const char* path;
    int level;
    uint8_t attributes;
    bool folder;
  } want[] = {{"dir\\\x83\x5C.txt", 0, 0x21, false},
              {"unix\\sub\\name", 0, 0x20, false},
              {"a\\\x83\x5C\\\x95\x5C", 1, 0x23, false},
              {"folder", 1, 0x20, true}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].path);
    EXPECT_EQ(entries[i].entry.path, want[i].path);
    EXPECT_EQ(entries[i].entry.level, want[i].level);
    EXPECT_EQ(entries[i].entry.attributes, want[i].attributes);
    EXPECT_EQ(entries[i].entry.isDirectory, want[i].folder);
    EXPECT_EQ(entries[i].entry.dosTime, kSomeDosTime);
    EXPECT_EQ(entries[i].status, lha::Status::Ok);
    EXPECT_TRUE(entries[i].data == (want[i].folder ? Bytes() : hello));
  }
}

TEST(ReaderHeaders, ALevel2SizeWithALowByteOfZeroIsNoEndMarker) {
  // Our writer pads such a header by a byte; other writers may not.
  const Bytes data = ToBytes("behind a header of 512 bytes");
  Bytes archive = Archive({Level2("a.txt", data, 512), Level0("b.txt", data, 0x20), Level2("c.txt", data, 256)});
  // A 512-byte level-2 header has a low size byte of 0, so the archive's first byte is 0; the
  // reader must still read it as a header and not as the end.
  ASSERT_EQ(archive[0], 0);
  lha::Status end;
  auto entries = ReadArchive(archive, end);
  EXPECT_EQ(end, lha::Status::End);
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& e : entries) EXPECT_TRUE(e.data == data) << e.entry.path;
  // The third entry's 256-byte header also starts with a zero byte, and follows a level-0 entry,
  // so the check holds mid-archive too.
  EXPECT_EQ(entries[2].entry.path, "c.txt");
}

TEST(ReaderHeaders, SymlinksAreReportedAndYieldNoData) {
  Bytes mode = {0xFF, 0xA1};  // 0120777
  Bytes archive = Archive({
      Level1("-lhd-", "link|../../etc/passwd", {}, {{0x50, mode}}),
      Level1("-lhd-", "", {}, {{0x02, ToBytes("d|..\xFF..\xFF")}, {0x50, mode}}),
      Level1("-lhd-", "plain|bar", {}, {}),  // marked by the bar alone
  });
  lha::Status end;
  auto entries = ReadArchive(archive, end);
  ASSERT_EQ(entries.size(), 3u);
  const char* const paths[] = {"link", "d", "plain"};
  // The '|' splits link name from target, and the target's '/' and 0xFF separators become '\\'; in
  // the second entry the folder extension holds the whole "d|..\xFF..", so the name is d and the
  // target is the two folders up.
  const char* const targets[] = {"..\\..\\etc\\passwd", "..\\..", "bar"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(entries[i].entry.isSymlink);
    EXPECT_FALSE(entries[i].entry.isDirectory);
    EXPECT_EQ(entries[i].entry.path, paths[i]);
    EXPECT_EQ(entries[i].entry.linkTarget, targets[i]);
    EXPECT_EQ(entries[i].status, lha::Status::Ok);
    EXPECT_TRUE(entries[i].data.empty());
  }
}

// Two packed files written by us, then damaged in one place.
struct Damage {
  const char* name;
  void (*apply)(Bytes& archive, size_t secondHeader);
  lha::Status next1, extract1, next2;  // what Next, Extract, Next report
};

Bytes TwoFiles(size_t& secondHeader) {
  std::vector<TestFile> files = {{"a.txt", TextBytes(20000, 1)}, {"b.txt", TextBytes(3000, 2)}};
  Bytes archive = PackFiles(files, lha::Method::Lh5);
  lha::Status end;
  auto entries = ReadArchive(archive, end);
  const size_t firstHeader = archive[0] | archive[1] << 8;  // level 2: the total header size
  // Assumes the first entry's packed data directly follows its header, as our writer lays it out.
  secondHeader = firstHeader + static_cast<size_t>(entries[0].entry.packedSize);
  return archive;
}

void RefreshHeaderCrc(Bytes& a, size_t at) {
  size_t total = a[at] | a[at + 1] << 8;
  const size_t crcAt = at + 27;  // our writer puts the CRC extension first
  // The CRC field is zeroed before summing the whole header, so the stored value is the CRC of the
  // header with that field as zero.
  a[crcAt] = a[crcAt + 1] = 0;
  uint16_t crc = lha::Crc16(a.data() + at, total);
  a[crcAt] = static_cast<uint8_t>(crc);
  a[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
}

const Damage kDamages[] = {
    {"DataByteFlipped", [](Bytes& a, size_t second) { a[second / 2] ^= 0x10; }, lha::Status::Ok,
     lha::Status::DataCrc, lha::Status::Ok},
    {"HeaderByteFlipped", [](Bytes& a, size_t) { a[40] ^= 0x01; }, lha::Status::HeaderCrc, lha::Status::HeaderCrc,
     lha::Status::HeaderCrc},
    {"UnknownMethod",
     [](Bytes& a, size_t) {
       a[5] = '9';  // -lh9-: written by no tool
       // Without a fresh CRC the change would be reported as HeaderCrc rather than UnknownMethod.
       RefreshHeaderCrc(a, 0);
     },
     lha::Status::Ok, lha::Status::UnknownMethod, lha::Status::Ok},
    {"CutInData", [](Bytes& a, size_t second) { a.resize(second / 2); }, lha::Status::Ok, lha::Status::Truncated,
     lha::Status::Truncated},
    {"CutInSecondHeader", [](Bytes& a, size_t second) { a.resize(second + 10); }, lha::Status::Ok, lha::Status::Ok,
     lha::Status::Truncated},
    {"UnknownLevel", [](Bytes& a, size_t) { a[20] = 7; }, lha::Status::BadHeader, lha::Status::BadHeader,
     lha::Status::BadHeader},
    {"NoEndMarker", [](Bytes& a, size_t) { a.pop_back(); }, lha::Status::Ok, lha::Status::Ok, lha::Status::Ok},
    // A zero where the size goes is no end marker when a header follows it.
    {"SizeZeroed", [](Bytes& a, size_t) { a[0] = a[1] = 0; }, lha::Status::BadHeader, lha::Status::BadHeader,
     lha::Status::BadHeader},
    {"SecondSizeZeroed", [](Bytes& a, size_t second) { a[second] = a[second + 1] = 0; }, lha::Status::Ok,
     lha::Status::Ok, lha::Status::BadHeader},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class ReaderDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ReaderDamage, ReportedWhereItIsAndTheRestStaysReadable) {
  const Damage& d = GetParam();
  size_t second = 0;
  Bytes archive = TwoFiles(second);
  // Guards that TwoFiles found a second header, so offsets taken from it point into real data.
  ASSERT_GT(second, 100u);
  d.apply(archive, second);
  MemorySource src(archive);
  lha::Reader r(src);
  lha::Entry e;
  MemorySink sink;
  // ASSERT, not EXPECT: if the first Next already differs, the later statuses test nothing.
  ASSERT_EQ(r.Next(e), d.next1);
  EXPECT_EQ(r.Extract(sink), d.extract1);
  lha::Status n2 = r.Next(e);
  EXPECT_EQ(n2, d.next2);
  // Only when the second header survives is the second file's content checked, proving the damage
  // stayed in the first entry.
  if (n2 == lha::Status::Ok) {
    MemorySink second2;
    EXPECT_EQ(r.Extract(second2), lha::Status::Ok);
    EXPECT_EQ(e.path, "b.txt");
    EXPECT_TRUE(second2.data == TextBytes(3000, 2));
    EXPECT_EQ(r.Next(e), lha::Status::End);
  }
}

// The generator names each instantiated test after its Damage case.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST(ReaderCalls, SkipPassesDataAndExtractRunsOncePerEntry) {
  size_t second = 0;
  Bytes archive = TwoFiles(second);
  MemorySource src(archive);
  lha::Reader r(src);
  lha::Entry e;
  MemorySink sink;
  // Extract needs a current entry from Next; before any Next it reports ReadError.
  EXPECT_EQ(r.Extract(sink), lha::Status::ReadError) << "no entry yet";
  ASSERT_EQ(r.Next(e), lha::Status::Ok);
  EXPECT_EQ(r.Skip(), lha::Status::Ok);
  EXPECT_EQ(r.Extract(sink), lha::Status::ReadError) << "data already passed";
  ASSERT_EQ(r.Next(e), lha::Status::Ok);
  EXPECT_EQ(e.path, "b.txt");
  EXPECT_EQ(r.Extract(sink), lha::Status::Ok);
  EXPECT_EQ(r.Next(e), lha::Status::End);
  // End is reported again on each later call, not turned into an error.
  EXPECT_EQ(r.Next(e), lha::Status::End);
}

TEST(ReaderCalls, SourceAndSinkFailuresAreReported) {
  size_t second = 0;
  Bytes archive = TwoFiles(second);
  {
    MemorySource src(archive);
    // The source fails partway before the second header while handing out 100 bytes per read, so
    // extraction of the first file breaks and the reader cannot reach the next header.
    src.failAt = static_cast<long>(second / 2);
    src.chunk = 100;
    lha::Reader r(src);
    lha::Entry e;
    MemorySink sink;
    ASSERT_EQ(r.Next(e), lha::Status::Ok);
    EXPECT_EQ(r.Extract(sink), lha::Status::ReadError);
    EXPECT_EQ(r.Next(e), lha::Status::ReadError);
  }
  {
    MemorySource src(archive);
    lha::Reader r(src);
    lha::Entry e;
    MemorySink sink;
    // The first file is 20000 bytes, so writing fails after 1000 of them; the reader must still
    // pass the rest of that entry's data.
    sink.failAt = 1000;
    ASSERT_EQ(r.Next(e), lha::Status::Ok);
    EXPECT_EQ(r.Extract(sink), lha::Status::WriteError);
    ASSERT_EQ(r.Next(e), lha::Status::Ok) << "a full disk for one file does not lose the rest";
    EXPECT_EQ(e.path, "b.txt");
  }
}

}  // namespace
}  // namespace codec_test
