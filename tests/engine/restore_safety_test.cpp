// Restores and backups never reach outside their places: hostile archives in the store,
// links on the way, definitions that point outside, and the undo of a restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "archiver/archiver.h"
#include "engine/backup.h"
#include "engine/journal.h"
#include "engine/restore.h"
#include "engine/store.h"
#include "tests/codec/hand_built.h"
#include "tests/engine/backup_fixture.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

std::string AsText(const codec_test::Bytes& b) { return std::string(b.begin(), b.end()); }

// A staged scene with an earlier backup in the store, and other programs' files in the
// temporary folder.
class RestoreSafetyTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (HasFatalFailure()) return;
    Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
    RunBackup(0);
    first_ = store_ + "\\260105_080142.LZH";
    ASSERT_TRUE(Exists(first_)) << ReadBytes("_errdb.TXT");
    PutFile(root_ + "\\tmp\\x.txt", "another program's file");
    PutFile(root_ + "\\tmp\\windows\\win.ini", "another program's ini");
    PutFile(game_ + "\\save\\a.sav", "slot a, later");
    recorder_.boxes.clear();
  }

  // Everything a restore must leave alone, as it is now.
  struct Snapshot {
    Entries game, temp, store;
  };
  Snapshot Take() { return {Tree(game_), Tree(root_ + "\\tmp"), Tree(store_)}; }
  void ExpectUnchanged(const Snapshot& before, const std::string& what) {
    EXPECT_EQ(Tree(game_), before.game) << what;
    EXPECT_EQ(Tree(root_ + "\\tmp"), before.temp) << what;
    EXPECT_EQ(Tree(store_), before.store) << what;
  }
  // Packs a tree laid out under `folder` with our own library, names as they lie.
  void Pack(const std::string& folder, const std::string& archive) {
    char report[2048];
    ASSERT_EQ(ArchiverCommand(nullptr, "a -r1 -x1 \"" + archive + "\" \"" + folder + "\\\" *.*", report, sizeof report),
              0)
        << report;
  }

  std::string first_;
};

TEST_F(RestoreSafetyTest, ArchivesWithEntriesOutsideTheStagingTreeAreRefusedWhole) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // stored path, content
  };
  const std::vector<Case> cases = {
      {"a file at the top", {{"x.txt", "hostile"}}},
      {"the safety area's own place", {{"ZEWOSAFE\\ZEWO\\x.txt", "hostile"}}},
      {"the Windows folder below the temporary folder", {{"windows\\win.ini", "hostile"}}},
      {"inside and outside together", {{"ZEWO\\RG0\\save\\a.sav", "hostile"}, {"x.txt", "hostile"}}},
  };
  int serial = 0;
  for (const Case& c : cases) {
    const std::string layout = root_ + "\\layout" + std::to_string(++serial);
    for (const auto& [stored, content] : c.files) PutFile(layout + "\\" + stored, content);
    const std::string name = "260105_09000" + std::to_string(serial) + ".LZH";
    Pack(layout, store_ + "\\" + name);
    const Snapshot before = Take();
    recorder_.boxes.clear();
    RestoreArchive(0, 'c', name);
    ASSERT_EQ(recorder_.boxes.size(), 1u) << c.what;
    EXPECT_NE(recorder_.boxes[0].text.find("ZEWO の外に出るファイル"), std::string::npos) << recorder_.boxes[0].text;
    ExpectUnchanged(before, c.what);
  }
}

TEST_F(RestoreSafetyTest, NamesThatClimbOrCarryADriveAreRefusedWhole) {
  using namespace codec_test;
  const std::vector<std::string> names = {"..\\x.txt", "ZEWO\\..\\x.txt", "ZEWO\\RG0\\..\\..\\..\\x.txt",
                                          "C:\\x.txt", "\\x.txt"};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = "260105_09100" + std::to_string(i) + ".LZH";
    const codec_test::Bytes data(7, 'h');
    WriteBytes(store_ + "\\" + name,
               AsText(Archive({Level0("ZEWO\\RG0\\save\\a.sav", data, 0x20), Level0(names[i], data, 0x20)})));
    const Snapshot before = Take();
    recorder_.boxes.clear();
    RestoreArchive(0, 'c', name);
    EXPECT_FALSE(recorder_.boxes.empty()) << names[i];
    EXPECT_FALSE(PathExists(root_ + "\\x.txt")) << names[i];
    EXPECT_FALSE(PathExists("C:\\x.txt")) << names[i];
    ExpectUnchanged(before, names[i]);
  }
}

TEST_F(RestoreSafetyTest, AnArchiveCutAtAnEntryBoundaryIsReportedAsTruncated) {
  // Two entries and the end marker: without the marker it reads like a whole archive of
  // fewer entries.
  PutFile(game_ + "\\save\\c.sav", "slot c");
  fixedTime.second = 50;
  RunBackup(0);
  fixedTime.second = 42;
  const std::string whole = ReadBytes(store_ + "\\260105_080150.LZH");
  ASSERT_FALSE(whole.empty());
  ASSERT_EQ(whole.back(), '\0');
  WriteBytes(store_ + "\\260105_080150.LZH", whole.substr(0, whole.size() - 1));
  char report[2048];
  EXPECT_EQ(ArchiverCommand(nullptr, "t \"" + store_ + "\\260105_080150.LZH\"", report, sizeof report), 0x8009)
      << report;
  EXPECT_EQ(ArchiverCommand(nullptr, "t \"" + first_ + "\"", report, sizeof report), 0) << report;

  const Snapshot before = Take();
  recorder_.boxes.clear();
  RestoreArchive(0, 'c', "260105_080150.LZH");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox(
                                 "展開のエラーでし\r\nアーカイブが途中で切れています（壊れているか、書き込みが終わっていません）")});
  EXPECT_NE(ReadBytes("_errdb.TXT").find("書き込みが終わっていません） / 8009"), std::string::npos);
  ExpectUnchanged(before, "a cut archive");
}

TEST_F(RestoreSafetyTest, AForgedProgramWithEntriesElsewhereIsRefused) {
  Define("10a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  // A program of ours, made from an archive that also holds a file for C:\Windows.
  const std::string layout = root_ + "\\forged";
  const std::string inside = game_.substr(0, 1) + game_.substr(2) + "\\save\\a.sav";
  PutFile(layout + "\\" + inside, "forged slot");
  PutFile(layout + "\\C\\windows\\quillet-forged.ini", "forged ini");
  Pack(layout, store_ + "\\01059999");
  char report[2048];
  ASSERT_EQ(ArchiverCommand(nullptr, "s -x1 \"" + store_ + "\\01059999\" \"" + store_ + "\\\"", report, sizeof report),
            0)
      << report;
  quillet::SjisDeleteFile((store_ + "\\01059999.LZH").c_str());
  const Snapshot before = Take();
  RestoreArchive(0, 'c', "01059999.exe");
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_NE(recorder_.boxes[0].text.find("外に戻すファイル"), std::string::npos);
  EXPECT_FALSE(PathExists("C:\\windows\\quillet-forged.ini"));
  ExpectUnchanged(before, "a forged program");
}

// Links made as another program or a user makes them outside Windows.
TEST_F(RestoreSafetyTest, ARestoreNeverWritesThroughALinkedFolder) {
  // The links are made from the Unix side, which the test kit reaches for ASCII names only.
  game_ = root_ + "\\PlainGame";
  key_.SetString("Game", "ExePath", game_ + "\\game.exe");
  PutFile(root_ + "\\outside\\b.sav", "not the game's");
  PutFile(root_ + "\\outside\\keep.txt", "kept");
  struct Case {
    const char* what;
    const char* archiverSwitch;
    const char* linked;  // below the game folder
  };
  const Case cases[] = {
      {"staged, a folder inside the item's folder", "00a -r -x1", "save\\sub"},
      {"staged, the item's folder itself", "00a -r -x1", "save"},
      {"direct, a folder inside the item's folder", "10a -r -x1", "save\\sub"},
  };
  for (const Case& c : cases) {
    Define(c.archiverSwitch, "[%RG0%%-1%\\save\\*.*]");
    PutFile(game_ + "\\save\\a.sav", "slot a");
    quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
    PutFile(game_ + "\\save\\sub\\b.sav", "slot b");
    fixedTime.minute = 40;
    RunBackup(0);
    fixedTime.minute = 1;
    const std::vector<std::string> archives = ListArchives('c', DefinitionCatalogue[0]);
    const std::string archive = archives.back();
    ASSERT_FALSE(archive.empty());

    const std::string moved = root_ + "\\moved";
    ASSERT_TRUE(MoveFileA((game_ + "\\" + c.linked).c_str(), moved.c_str()));
    ASSERT_TRUE(MakeUnixLink(root_ + "\\outside", game_ + "\\" + c.linked)) << "a Unix link cannot be made here";
    const Entries outside = Tree(root_ + "\\outside");
    const Entries storeBefore = Tree(store_);
    recorder_.boxes.clear();
    RestoreArchive(0, 'c', archive);
    ASSERT_FALSE(recorder_.boxes.empty()) << c.what;
    EXPECT_NE(recorder_.boxes.back().text.find("リンク"), std::string::npos) << c.what << recorder_.boxes.back().text;
    EXPECT_EQ(Tree(root_ + "\\outside"), outside) << c.what;
    EXPECT_EQ(Tree(store_), storeBefore) << c.what << ": no safety archive for a refused restore";

    RunShellScript("rm {" + game_ + "\\" + c.linked + "}");
    ASSERT_TRUE(MoveFileA(moved.c_str(), (game_ + "\\" + c.linked).c_str()));
    RemoveTreeForGood(store_);
  }
}

TEST_F(RestoreSafetyTest, ALinkedFileInTheTargetIsReplacedNotWrittenThrough) {
  game_ = root_ + "\\PlainGame";
  key_.SetString("Game", "ExePath", game_ + "\\game.exe");
  PutFile(game_ + "\\save\\a.sav", "slot a");
  fixedTime.minute = 40;
  RunBackup(0);
  fixedTime.minute = 41;
  PutFile(root_ + "\\outside\\precious.txt", "precious");
  quillet::SjisDeleteFile((game_ + "\\save\\a.sav").c_str());
  ASSERT_TRUE(MakeUnixLink(root_ + "\\outside\\precious.txt", game_ + "\\save\\a.sav"))
      << "a Unix link cannot be made here";
  recorder_.boxes.clear();
  RestoreArchive(0, 'c', "260105_084042.LZH");
  fixedTime.minute = 1;
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(root_ + "\\outside\\precious.txt"), "precious");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
}

TEST_F(RestoreSafetyTest, WipesRemoveLinksNeverWhatTheyLeadTo) {
  PutFile(root_ + "\\elsewhere\\precious.txt", "precious");
  PutFolder(root_ + "\\empty target");
  const std::string area = root_ + "\\tmp\\ZEWO";

  // A link inside the staging area, to an empty folder: the wipe leaves that folder.
  PutFile(area + ".QUILLET", "mark");
  PutFile(area + "\\RG0\\a.sav", "staged");
  ASSERT_TRUE(MakeUnixLink(root_ + "\\empty target", area + "\\RG0\\link")) << "a Unix link cannot be made here";
  RecoverInterruptedWork();
  EXPECT_TRUE(PathExists(root_ + "\\empty target"));
  EXPECT_FALSE(PathExists(area + "\\RG0\\a.sav"));

  // The staging area itself a link, mark and all: nothing behind it is emptied.
  RemoveTreeForGood(area);
  PutFile(area + ".QUILLET", "mark");
  ASSERT_TRUE(MakeUnixLink(root_ + "\\elsewhere", area));
  recorder_.boxes.clear();
  RecoverInterruptedWork();
  EXPECT_EQ(ReadBytes(root_ + "\\elsewhere\\precious.txt"), "precious");
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_NE(recorder_.boxes[0].text.find("リンク"), std::string::npos);
  // A backup will not stage into it either.
  recorder_.boxes.clear();
  RunBackup(0);
  EXPECT_EQ(Tree(root_ + "\\elsewhere"), (Entries{{"precious.txt", "precious"}}));
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 1u);
  RunShellScript("rm {" + area + "}");
}

TEST_F(RestoreSafetyTest, SaveFoldersAndItemsThatPointOutsideAreRefused) {
  const std::string outsideStore = "C:\\quillet-outside-" + std::to_string(GetCurrentProcessId());
  const std::string saveFolders[] = {"..\\" + outsideStore.substr(3), "C:\\x", "\\x", "a\\..\\..\\x", "a\\.. \\x"};
  for (const std::string& folder : saveFolders) {
    DefinitionCatalogue[0].saveFolder = folder;
    recorder_.boxes.clear();
    RunBackup(0);
    ASSERT_EQ(recorder_.boxes.size(), 1u) << folder;
    EXPECT_NE(recorder_.boxes[0].text.find("保存フォルダ"), std::string::npos) << folder;
    EXPECT_FALSE(PathExists(outsideStore)) << folder;
  }
  DefinitionCatalogue[0].saveFolder = save_;

  // An item whose staging name climbs out of the staging area saves nothing and says so.
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*] [%RG0%%-1%\\..\\..\\save\\*.*]");
  const Entries storeBefore = Tree(store_);
  recorder_.boxes.clear();
  fixedTime.second = 55;
  RunBackup(0);
  fixedTime.second = 42;
  ASSERT_FALSE(recorder_.boxes.empty());
  EXPECT_NE(recorder_.boxes[0].text.find("作業フォルダの外"), std::string::npos);
  EXPECT_EQ(Tree(store_), storeBefore);
  EXPECT_FALSE(PathExists(root_ + "\\save"));
  EXPECT_FALSE(PathExists(root_ + "\\tmp\\ZEWO"));
}

TEST_F(RestoreSafetyTest, AStagingAreaInsideTheItemsFolderIsLeftOutBothWays) {
  // As on Windows 9x, where the temporary folder lies in the Windows folder.
  SetTempFolder(game_ + "\\save\\tmp\\");
  PutFile(game_ + "\\save\\tmp\\other.tmp", "another program's");
  fixedTime.minute = 20;
  RunBackup(0);
  const std::string archive = "260105_082042.LZH";
  ASSERT_TRUE(Exists(store_ + "\\" + archive)) << ReadBytes("_errdb.TXT");
  recorder_.boxes.clear();
  PutFile(game_ + "\\save\\a.sav", "changed");
  fixedTime.minute = 21;
  RestoreArchive(0, 'c', archive);
  fixedTime.minute = 1;
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a, later");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\tmp\\other.tmp"), "another program's");
  for (const char* area : {"ZEWO", "ZEWOUNPK", "ZEWOSAFE"})
    EXPECT_FALSE(PathExists(game_ + "\\save\\tmp\\" + area)) << area;
}


std::vector<std::string> foldersMovedWhole;  // their targets
BOOL WINAPI CountingMove(LPCSTR from, LPCSTR to, DWORD flags) {
  const DWORD attributes = quillet::SjisGetFileAttributes(from);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) foldersMovedWhole.push_back(to);
  return quillet::SjisMoveFileEx(from, to, flags);
}
BOOL WINAPI RefuseFolderMove(LPCSTR from, LPCSTR to, DWORD flags) {
  const DWORD attributes = quillet::SjisGetFileAttributes(from);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return quillet::SjisMoveFileEx(from, to, flags);
}

std::string refusedBelow;  // deletes and folder removals of paths starting so fail
bool Refused(LPCSTR path) { return std::string(path).compare(0, refusedBelow.size(), refusedBelow) == 0; }
BOOL WINAPI RefuseDeleteBelow(LPCSTR path) {
  if (Refused(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return quillet::SjisDeleteFile(path);
}
BOOL WINAPI RefuseRemoveBelow(LPCSTR path) {
  if (Refused(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return quillet::SjisRemoveDirectory(path);
}

// The work areas cannot be emptied after a restore over the files (the safety area holds
// second names of the user's files): the restore is done, said, and what stays there is
// only the program's; the user's files, the other files and the archives are as they
// should be, and the next restore starts clean.
TEST_F(RestoreSafetyTest, WorkAreasThatCannotBeEmptiedCostTheUserNothing) {
  const Entries other = Tree(root_ + "\\tmp\\windows");
  const std::string firstBytes = ReadBytes(first_);
  refusedBelow = root_ + "\\tmp\\ZEWO";  // ZEWOSAFE and ZEWOUNPK alike
  {
    Win32TableScope table;
    Sys().DeleteFileA = RefuseDeleteBelow;
    Sys().RemoveDirectoryA = RefuseRemoveBelow;
    RestoreArchive(0, 'c', "260105_080142.LZH");
  }
  ASSERT_FALSE(recorder_.boxes.empty());
  EXPECT_EQ(recorder_.boxes.back(), ErrorBox("削除失敗"));
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  EXPECT_EQ(ReadBytes(root_ + "\\tmp\\x.txt"), "another program's file");
  EXPECT_EQ(Tree(root_ + "\\tmp\\windows"), other);
  EXPECT_EQ(ReadBytes(first_), firstBytes);
  std::vector<std::string> safety;
  for (const std::string& name : ListArchives('c', DefinitionCatalogue[0]))
    if (name.find(kBeforeRestoreSuffix) != std::string::npos) safety.push_back(name);
  ASSERT_EQ(safety.size(), 1u);
  EXPECT_EQ(Unpacked(store_ + "\\" + safety[0], "lhasa").at("ZEWO\\RG0\\save\\a.sav"), "slot a, later");

  // With the calls back, the next restore empties what stayed and ends clean.
  PutFile(game_ + "\\save\\a.sav", "slot a, later still");
  recorder_.boxes.clear();
  fixedTime.minute = 50;
  RestoreArchive(0, 'c', "260105_080142.LZH");
  fixedTime.minute = 1;
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWOSAFE"));
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWOUNPK"));
}

// A folder that is not there yet takes the unpacked folder whole. What lands must be what
// the restore puts file by file into a folder that stands there: the same files and
// bits, and an undo that takes every file away again.
TEST_F(RestoreSafetyTest, AFolderNotThereYetGetsExactlyWhatOneByOneWouldPut) {
  const std::string layout = root_ + "\\layout";
  PutFile(layout + "\\ZEWO\\RG0\\save\\a.sav", "slot a");
  PutFile(layout + "\\ZEWO\\RG0\\save\\new\\b.sav", "b", FILE_ATTRIBUTE_READONLY);
  PutFile(layout + "\\ZEWO\\RG0\\save\\new\\deep\\c.sav", "c", FILE_ATTRIBUTE_HIDDEN);
  PutFile(layout + "\\ZEWO\\RG0\\save\\new\\empty\\keep.txt", "");
  quillet::SjisDeleteFile((layout + "\\ZEWO\\RG0\\save\\new\\empty\\keep.txt").c_str());
  Pack(layout, store_ + "\\260105_090000.LZH");

  // A rename the system refuses leaves the folder to the file-by-file way.
  {
    SCOPED_TRACE("a folder the system will not move");
    RemoveTreeForGood(game_ + "\\save\\new");
    {
      Win32TableScope table;
      Sys().MoveFileExA = RefuseFolderMove;
      RestoreArchive(0, 'c', "260105_090000.LZH");
    }
    EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
    EXPECT_EQ(Tree(game_ + "\\save\\new"), (Entries{{"b.sav", "b [R]"},
                                                  {"deep", "dir"},
                                                  {"deep\\c.sav", "c [H]"},
                                                  {"empty", "dir"}}));
    EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  }
  for (bool standing : {true, false}) {
    SCOPED_TRACE(standing ? "into a folder that stands there" : "into a folder not there yet");
    RemoveTreeForGood(game_ + "\\save\\new");
    if (standing) quillet::SjisCreateDirectory((game_ + "\\save\\new").c_str(), nullptr);
    foldersMovedWhole.clear();
    {
      Win32TableScope table;
      Sys().MoveFileExA = CountingMove;
      RestoreArchive(0, 'c', "260105_090000.LZH");
    }
    EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
    // Standing there, its folders not there yet go whole, each on its own.
    std::vector<std::string> moved;
    for (const std::string& target : foldersMovedWhole) moved.push_back(FileNamePart(target));
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (standing ? std::vector<std::string>{"deep", "empty"} : std::vector<std::string>{"new"}));
    EXPECT_EQ(Tree(game_ + "\\save\\new"), (Entries{{"b.sav", "b [R]"},
                                                  {"deep", "dir"},
                                                  {"deep\\c.sav", "c [H]"},
                                                  {"empty", "dir"}}));
  }

  // The undo of the last restore takes away every file it created.
  std::vector<std::string> safety;
  for (const std::string& name : ListArchives('c', DefinitionCatalogue[0]))
    if (name.find(kBeforeRestoreSuffix) != std::string::npos) safety.push_back(name);
  std::sort(safety.begin(), safety.end());
  ASSERT_EQ(safety.size(), 3u);
  RestoreArchive(0, 'c', safety.back());
  EXPECT_EQ(Tree(game_ + "\\save\\new"), (Entries{{"deep", "dir"}, {"empty", "dir"}})) << ReadBytes("_errdb.TXT");
}
}  // namespace
}  // namespace quillet
