#include "engine/tree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/settings.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

using Entries = std::map<std::string, std::string>;

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.logEnabled = 1;
    root_ = scratch_.dir();
    src_ = root_ + "\\src";
    dst_ = root_ + "\\dst";
  }

  TestFolder scratch_{TestFolder::kEnter};
  BoxRecorder recorder_;
  std::string root_, src_, dst_;
};

TEST_F(TreeTest, CopyTreeCopiesMatchingFilesOfEveryVisibleLevel) {
  PutFile(src_ + "\\a.ini", "a");
  PutFile(src_ + "\\b.txt", "b");
  PutFile(src_ + "\\ro.ini", "ro", FILE_ATTRIBUTE_READONLY);
  PutFile(src_ + "\\h.ini", "h", FILE_ATTRIBUTE_HIDDEN);
  PutFile(src_ + "\\s.ini", "s", FILE_ATTRIBUTE_SYSTEM);
  PutFile(src_ + "\\sub\\a.ini", "sub a");
  PutFile(src_ + "\\sub\\deep\\c.txt", "c");
  PutFolder(src_ + "\\empty");
  PutFile(src_ + "\\secret\\a.ini", "hidden folder");
  quillet::SjisSetFileAttributes((src_ + "\\secret").c_str(), FILE_ATTRIBUTE_HIDDEN);

  copyCount = 0;
  CopyTree(src_, dst_, "*.ini");
  const Entries expected = {
      {"a.ini", "a"},         {"ro.ini", "ro [R]"}, {"h.ini", "h [H]"}, {"s.ini", "s [S]"},
      {"sub", "dir"},         {"sub\\a.ini", "sub a"}, {"sub\\deep", "dir"}, {"empty", "dir"},
  };
  EXPECT_EQ(Tree(dst_), expected);
  EXPECT_EQ(copyCount, 5);

  // Every name asked for: a hidden folder is made, empty, and not entered.
  const std::string all = root_ + "\\all";
  copyCount = 0;
  CopyTree(src_, all, "*.*");
  EXPECT_EQ(Tree(all), (Entries{{"a.ini", "a"},
                                {"b.txt", "b"},
                                {"ro.ini", "ro [R]"},
                                {"h.ini", "h [H]"},
                                {"s.ini", "s [S]"},
                                {"sub", "dir"},
                                {"sub\\a.ini", "sub a"},
                                {"sub\\deep", "dir"},
                                {"sub\\deep\\c.txt", "c"},
                                {"empty", "dir"},
                                {"secret", "dir"}}));
  EXPECT_EQ(copyCount, 7);
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(TreeTest, ReplacedReadOnlyAndHiddenTargetsTakeTheNewContent) {
  PutFile(src_ + "\\ro.ini", "new ro");
  PutFile(src_ + "\\h.ini", "new h");
  PutFile(dst_ + "\\ro.ini", "old ro", FILE_ATTRIBUTE_READONLY);
  PutFile(dst_ + "\\h.ini", "old h", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  copyCount = 0;
  CopyFiles(src_, dst_, "*.*");
  EXPECT_EQ(copyCount, 2);
  // A read-only file stays read-only when it is replaced.
  EXPECT_EQ(Tree(dst_), (Entries{{"ro.ini", "new ro [R]"}, {"h.ini", "new h"}}));
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(TreeTest, OverlappingFoldersAreRefused) {
  PutFile(src_ + "\\a.txt", "a");
  PutFile(root_ + "\\srcfile\\b.txt", "b");
  struct Case {
    std::string source, target, detail;  // empty detail: no overlap
  };
  const Case cases[] = {
      {src_, src_, src_},
      {src_, root_ + "\\SRC\\", root_ + "\\SRC\\"},  // case and a final "\" do not matter
      {src_, src_ + "\\inner", src_ + "\\inner"},
      {src_ + "\\..\\src\\x", src_, src_ + "\\..\\src\\x"},
      {root_ + "\\srcfile", src_, ""},  // a name that only starts alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    recorder_.boxes.clear();
    quillet::SjisDeleteFile((root_ + "\\_errdb.TXT").c_str());
    copyCount = 0;
    CopyFiles(c.source, c.target, "*.*");
    if (c.detail.empty()) {
      EXPECT_TRUE(recorder_.boxes.empty());
      EXPECT_EQ(copyCount, 1);
    } else {
      EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("コピー先とコピー元が矛盾しています")});
      EXPECT_NE(ReadBytes(root_ + "\\_errdb.TXT").find("コピー先とコピー元が矛盾しています / " + c.detail + "\r\n"),
                std::string::npos);
      EXPECT_EQ(copyCount, 0);
    }
  }
}

TEST_F(TreeTest, TheWalkLeavesItsOwnDestinationAlone) {
  PutFile(src_ + "\\top.txt", "top");
  PutFile(src_ + "\\sub\\f.txt", "f");
  PutFile(src_ + "\\tmp\\other.txt", "o");
  const std::string target = src_ + "\\tmp\\ZEWO\\X";
  copyCount = 0;
  CopyTree(src_, target, "*.*");
  // Only the destination is left out: the files beside it are copied, and nothing
  // recurses into the copy.
  EXPECT_EQ(Tree(target)["top.txt"], "top");
  EXPECT_EQ(Tree(target)["sub\\f.txt"], "f");
  EXPECT_EQ(Tree(target)["tmp\\other.txt"], "o");
  EXPECT_EQ(Tree(target).count("tmp\\ZEWO\\X"), 0u);
  for (const auto& [path, content] : Tree(src_)) EXPECT_LT(path.size(), 60u) << path;
  EXPECT_TRUE(recorder_.boxes.empty());
}

int copiesBeforeFailing = 0;
BOOL WINAPI CopyThenFail(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (copiesBeforeFailing-- > 0) return ::CopyFileA(from, to, failIfExists);
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

TEST_F(TreeTest, ACopyThatFailsHalfWayIsReportedAndTheRestGoesOn) {
  PutFile(src_ + "\\1.txt", "1");
  PutFile(src_ + "\\2.txt", "2");
  PutFile(src_ + "\\3.txt", "3");
  Win32TableScope table;
  Sys().CopyFileA = CopyThenFail;
  copiesBeforeFailing = 1;
  copyCount = 0;
  CopyFiles(src_, dst_, "*.txt");
  EXPECT_EQ(copyCount, 1);
  EXPECT_EQ(recorder_.boxes, (std::vector<RecordedBox>{ErrorBox("コピー失敗"), ErrorBox("コピー失敗")}));
  const std::string errors = ReadBytes("_errdb.TXT");
  EXPECT_NE(errors.find("コピー失敗 / " + src_ + "\\"), std::string::npos);
  EXPECT_NE(errors.find("(CopyFileA: "), std::string::npos);
}

TEST_F(TreeTest, DeleteTreeEmptiesEveryFolderWhateverItsBits) {
  const std::string area = root_ + "\\area";
  PutFile(area + "\\plain\\a.txt", "a");
  PutFile(area + "\\archived\\ro.txt", "ro", FILE_ATTRIBUTE_READONLY);
  PutFile(area + "\\hidden\\deep\\h.txt", "h", FILE_ATTRIBUTE_HIDDEN);
  PutFile(area + "\\readonly\\s.txt", "s", FILE_ATTRIBUTE_SYSTEM);
  PutFile(area + "\\top.txt", "t", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  quillet::SjisSetFileAttributes((area + "\\archived").c_str(), FILE_ATTRIBUTE_ARCHIVE);
  quillet::SjisSetFileAttributes((area + "\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  quillet::SjisSetFileAttributes((area + "\\readonly").c_str(), FILE_ATTRIBUTE_READONLY);
  DeleteTree(area);
  EXPECT_EQ(Tree(area), Entries{});
  EXPECT_NE(quillet::SjisGetFileAttributes(area.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder itself stays";
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(TreeTest, LinksAreNeitherFollowedNorDeletedThrough) {
  PutFile(root_ + "\\outside\\precious.txt", "precious");
  PutFile(root_ + "\\outdir\\kept.txt", "kept");
  PutFile(src_ + "\\real.txt", "real");
  PutFile(src_ + "\\deep\\er\\real.txt", "deep");
  // Links on the first level, and two levels down, where the walk judges by what it found above.
  for (const std::string& folder : {src_, src_ + "\\deep\\er"})
    if (!MakeUnixLink(root_ + "\\outside\\precious.txt", folder + "\\filelink.txt") ||
        !MakeUnixLink(root_ + "\\outdir", folder + "\\dirlink"))
      GTEST_FAIL() << "no Unix link could be made (the tests run under Wine)";

  // Every name asked for, or some: the walk finds the folders by one search or by two.
  for (const char* mask : {"*.*", "*.txt"}) {
    SCOPED_TRACE(mask);
    const std::string copy = root_ + "\\copy" + (mask[2] == '*' ? "all" : "txt");
    copyCount = 0;
    CopyTree(src_, copy, mask);
    EXPECT_EQ(copyCount, 2);
    EXPECT_EQ(Tree(copy), (Entries{{"real.txt", "real"}, {"deep", "dir"}, {"deep\\er", "dir"},
                                   {"deep\\er\\real.txt", "deep"}}));
  }
  CopyTree(src_, dst_, "*.*");
  RemoveTreeForGood(dst_ + "\\deep");
  EXPECT_EQ(Tree(dst_), (Entries{{"real.txt", "real"}}));

  // A link where a copy would land is not written through either.
  PutFile(root_ + "\\back\\real.txt", "newer");
  ASSERT_TRUE(MakeUnixLink(root_ + "\\outside\\precious.txt", dst_ + "\\other.txt"));
  PutFile(root_ + "\\back\\other.txt", "overwrite?");
  CopyFiles(root_ + "\\back", dst_, "*.*");
  EXPECT_EQ(ReadBytes(root_ + "\\outside\\precious.txt"), "precious");
  EXPECT_EQ(ReadBytes(dst_ + "\\real.txt"), "newer");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("コピー失敗")});

  DeleteTree(src_);
  DeleteTree(dst_);
  EXPECT_EQ(ReadBytes(root_ + "\\outside\\precious.txt"), "precious");
  EXPECT_EQ(ReadBytes(root_ + "\\outdir\\kept.txt"), "kept");
  EXPECT_EQ(Tree(src_).count("real.txt"), 0u);
}

// The wipe of what a run placed touches only named entries inside the area, never through
// a folder that became a link since, and leaves anything else for the searching wipe.
TEST_F(TreeTest, RemovingWhatWasPlacedStaysInTheAreaAndOutOfLinks) {
  const std::string area = root_ + "\\area";
  PutFile(area + "\\top.txt", "placed");
  PutFile(area + "\\a\\b\\f.txt", "placed");
  PutFile(area + "\\a\\c\\d\\g.txt", "placed");
  PutFile(area + "\\a\\extra.txt", "not named");
  PutFile(root_ + "\\outdir\\in\\h.txt", "someone's");
  PutFile(root_ + "\\outside\\precious.txt", "precious");
  // A placed folder that a link stands for now: its files and folders are the link target's.
  if (!MakeUnixLink(root_ + "\\outdir", area + "\\a\\lnk"))
    GTEST_FAIL() << "no Unix link could be made (the tests run under Wine)";

  Placed placed;
  placed.files = {area + "\\top.txt", area + "\\a\\b\\f.txt", area + "\\a\\c\\d\\g.txt",
                  area + "\\a\\lnk\\in\\h.txt", root_ + "\\outside\\precious.txt"};
  placed.folders = {area + "\\a\\b", area + "\\a\\c\\d", area + "\\a\\lnk\\in", root_ + "\\outside"};
  RemovePlaced(area, placed);

  EXPECT_EQ(Tree(root_ + "\\outdir"), (Entries{{"in", "dir"}, {"in\\h.txt", "someone's"}}));
  EXPECT_EQ(ReadBytes(root_ + "\\outside\\precious.txt"), "precious");
  // What was named and real is gone; the folder holding more stays for the searching wipe.
  Entries left = Tree(area);
  left.erase("a\\lnk");
  left.erase("a\\lnk\\in");
  left.erase("a\\lnk\\in\\h.txt");
  EXPECT_EQ(left, (Entries{{"a", "dir"}, {"a\\extra.txt", "not named"}}));
  EXPECT_TRUE(recorder_.boxes.empty());

  DeleteTree(area);
  EXPECT_EQ(Tree(root_ + "\\outdir"), (Entries{{"in", "dir"}, {"in\\h.txt", "someone's"}}));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A name that Shift-JIS cannot hold (made on the Unix side) is reported as it reads,
// and nothing is copied under a mangled name.
TEST_F(TreeTest, ANameShiftJisCannotHoldIsReportedNotMangled) {
  PutFile(src_ + "\\a.txt", "a");
  // 한국.txt, in UTF-8 as the Unix side names it.
  if (!RunShellScript("printf k > {" + src_ + "}/'\xed\x95\x9c\xea\xb5\xad.txt'"))
    GTEST_FAIL() << "no file could be made from the Unix side (the tests run under Wine)";
  copyCount = 0;
  CopyFiles(src_, dst_, "*.*");
  EXPECT_EQ(copyCount, 1);
  EXPECT_EQ(Tree(dst_), (Entries{{"a.txt", "a"}}));
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("コピー失敗")});
  EXPECT_NE(ReadBytes("_errdb.TXT").find(src_ + "\\<U+D55C><U+AD6D>.txt"), std::string::npos);
}

}  // namespace
}  // namespace quillet
