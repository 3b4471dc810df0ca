// Entries two kinds of other writers made, through the library's commands: files a Mac
// archiver wrapped in MacBinary, and Unix streams packed against a window of zeros, read
// again from the entry's start wherever the archive sits in its file.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/codec/hand_built.h"
#include "tests/codec/quirk_streams.h"
#include "tests/unlha32/dll_support.h"

namespace unlha_test {
namespace {

using codec_test::Bytes;

// The listing's line of an entry, without its line end; empty when it is not listed.
std::string ListedLine(const std::string& report, const std::string& path) {
  size_t at = report.find(" " + path + "\r\n");
  if (at == std::string::npos) return "";
  size_t begin = report.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return report.substr(begin, at + 1 + path.size() - begin);
}

TEST(OtherWriters, ZeroWindowEntriesTestAndExtractInEveryHolder) {
  TestFolder dir;
  const codec_test::Plan plan = codec_test::ZeroLedPlan();
  const Bytes zeros = codec_test::Expand(plan, 0);
  const Bytes older(1000, 'o');
  int n = 0;
  for (const char* method : {"-lh1-", "-lh7-"}) {
    const Bytes packed = codec_test::PackPlan(method, plan);
    for (char os : {'U', 'M'}) {
      const Bytes archive = codec_test::Archive({codec_test::Level2("first.bin", codec_test::RandomBytes(70000, 3)),
                                                 codec_test::PackedEntry(method, "zeros.bin", packed, zeros, os),
                                                 codec_test::Level0("next.txt", codec_test::kPlainNext, 0x20)});
      const int want = os == 'U' ? 0 : 0x8008;  // else a data CRC error
      for (Holder h : kHolders) {
        SCOPED_TRACE(std::string(method) + " OS " + os + " in " + HolderName(h));
        size_t at = 0;
        const std::string file = Hold(dir, h, archive, "z" + std::to_string(n++), at);
        ASSERT_FALSE(file.empty());
        CallResult t = Archiver("t " + file);
        EXPECT_EQ(t.code, want) << t.report;
        // An older, longer file of the same name: nothing of it or of the first try stays.
        const std::string out = dir.path("o" + std::to_string(n) + "\\");
        MakeFolders(out);
        WriteBytes(out + "zeros.bin", older);
        CallResult x = Archiver("x -y1 " + file + " \"" + out + "\"");
        EXPECT_EQ(x.code, want) << x.report;
        EXPECT_EQ(ReadBytes(out + "zeros.bin"), os == 'U' ? zeros : older);
        EXPECT_EQ(ReadBytes(out + "next.txt"), codec_test::kPlainNext);
        EXPECT_EQ(ListTree(out), (std::vector<std::string>{"first.bin", "next.txt", "zeros.bin"}))
            << "no temporary file left";
      }
    }
  }
}

// The listing keeps the size the header gives; extraction writes the fork. An archive
// that gets a file added keeps giving the same file: the entry is carried unwrapped.
TEST(OtherWriters, MacBinaryFilesExtractAsTheirForkAndListAsStored) {
  TestFolder dir;
  WriteText(dir.path("added.txt"), "added later");
  int n = 0;
  for (const codec_test::MacCase& c : codec_test::MacCases()) {
    const std::string name = c.name;
    if (name != "AllConditionsHold" && name != "EmptyDataForkGivesTheResourceFork" && name != "OtherName" &&
        name != "PackedWithLh5AndLargerThanAWrite")
      continue;
    SCOPED_TRACE(name);
    Bytes wrapped;
    const std::string archive = dir.path("m" + std::to_string(n++) + ".lzh");
    WriteBytes(archive, codec_test::MacArchive(c, wrapped));
    const Bytes want = codec_test::MacExpected(c, wrapped);
    CallResult l = Archiver("l " + archive);
    EXPECT_EQ(l.code, 0) << l.report;
    EXPECT_EQ(ListedLine(l.report, c.path).rfind(std::to_string(wrapped.size()) + " ", 0), 0u) << l.report;
    for (bool updated : {false, true}) {
      if (updated) {
        ASSERT_EQ(Archiver("a " + archive + " \"" + dir.path() + "\" added.txt").code, 0);
      }
      const std::string out = dir.path("o" + std::to_string(n) + (updated ? "u" : "") + "\\");
      CallResult x = Archiver("x " + archive + " \"" + out + "\"");
      EXPECT_EQ(x.code, 0) << x.report;
      EXPECT_EQ(ReadBytes(out + c.path), want);
      EXPECT_EQ(ReadBytes(out + "next.txt"), codec_test::kPlainNext);
    }
  }
}

TEST(OtherWriters, ADamagedMacBinaryFileIsADataCrcErrorAndNotWritten) {
  TestFolder dir;
  Bytes wrapped;
  const codec_test::MacCase c = codec_test::MacCases()[0];
  Bytes archive = codec_test::MacArchive(c, wrapped);
  const size_t fork = std::search(archive.begin(), archive.end(), c.file.data.begin(), c.file.data.begin() + 40) -
                      archive.begin();
  ASSERT_LT(fork, archive.size());
  archive[fork + 3000] ^= 0x01;
  WriteBytes(dir.path("d.lzh"), archive);
  const std::string out = dir.path("o\\");
  CallResult x = Archiver("x " + dir.path("d.lzh") + " \"" + out + "\"");
  EXPECT_EQ(x.code, 0x8008) << x.report;
  EXPECT_EQ(ListTree(out), std::vector<std::string>{"next.txt"}) << "nothing of the damaged file";
  EXPECT_EQ(Archiver("t " + dir.path("d.lzh")).code, 0x8008);
}

// Old Amiga tools stored a folder as a stored entry with a size and data: it is listed
// with that size and its data tested, and extracting makes the folder, never a file that
// would stand where the files beneath it go.
TEST(OtherWriters, AmigaFoldersStoredWithDataExtractAsFolders) {
  TestFolder dir;
  const Bytes note = codec_test::ToBytes("a folder's own bytes");
  const Bytes inside = codec_test::ToBytes("beneath the folder");
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "its data damaged" : "sound");
    Bytes archive = codec_test::Archive({
        codec_test::Level1("-lh0-", "Saves/", note, {}, 'A'),
        codec_test::Level1("-lh0-", "Saves/slot1", inside, {}, 'A'),
        codec_test::Level0("next.txt", codec_test::kPlainNext, 0x20),
    });
    const size_t folderData = codec_test::Level1("-lh0-", "Saves/", {}, {}, 'A').size();
    if (damaged) archive[folderData] ^= 0x01;
    const std::string file = dir.path(damaged ? "damaged.lha" : "sound.lha");
    WriteBytes(file, archive);
    CallResult l = Archiver("l " + file);
    EXPECT_EQ(l.code, 0) << l.report;
    EXPECT_EQ(ListedLine(l.report, "Saves").rfind(std::to_string(note.size()) + " ", 0), 0u) << l.report;
    EXPECT_EQ(Archiver("t " + file).code, damaged ? 0x8008 : 0);
    const std::string out = dir.path(damaged ? "od\\" : "os\\");
    CallResult x = Archiver("x " + file + " \"" + out + "\"");
    EXPECT_EQ(x.code, 0) << x.report;
    EXPECT_TRUE(FolderExists(out + "Saves"));
    EXPECT_EQ(ReadBytes(out + "Saves\\slot1"), inside);
    EXPECT_EQ(ReadBytes(out + "next.txt"), codec_test::kPlainNext);
  }
}

}  // namespace
}  // namespace unlha_test
