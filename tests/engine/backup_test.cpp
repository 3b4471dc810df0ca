#include "engine/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "archiver/archiver.h"
#include "core/drive_boxes.h"
#include "core/os_kind.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/preview.h"
#include "engine/progress.h"
#include "engine/restore.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "tests/engine/backup_fixture.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

TEST_F(BackupTest, StagedBackupRestoreAndUndo) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*] [%IN0%\\*.*]");
  RunBackup(0);
  const std::string first = store_ + "\\260105_080142.LZH";
  ASSERT_TRUE(Exists(first)) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{kIniBox(root_ + "\\Data能")});
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO")) << "the staging area is wiped";
  const Entries packed = {{"ZEWO\\RG0\\save\\a.sav", "slot a"},
                          {"ZEWO\\RG0\\save\\sub\\b.sav", "slot b"},
                          {"ZEWO\\IN0\\dict.txt", "words"}};
  EXPECT_EQ(Unpacked(first, "lhasa"), packed);
  EXPECT_EQ(Unpacked(first, "bsdtar"), packed);
  EXPECT_NE(ReadBytes("_ZwLog.TXT").find("圧縮ログ / a -r -x1 c:\\ZEWOSTOR\\" + save_ + "\\260105_080142 \"" + root_ +
                                         "\\tmp\\\" ZEWO\\*.*"),
            std::string::npos);

  // A second backup in the same second leaves the first as it was.
  const std::string firstBytes = ReadBytes(first);
  PutFile(game_ + "\\save\\a.sav", "slot a, later");
  RunBackup(0);
  EXPECT_TRUE(Exists(store_ + "\\260105_080142_02.LZH"));
  EXPECT_EQ(ReadBytes(first), firstBytes);
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 2u);

  // The originals change and go; the restore brings them back.
  quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  quillet::SjisDeleteFile((game_ + "\\save\\sub\\b.sav").c_str());
  quillet::SjisDeleteFile((root_ + "\\Data能\\dict.txt").c_str());
  recorder_.boxes.clear();
  fixedTime.minute = 30;
  RestoreArchive(0, 'c', "260105_080142.LZH");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{kIniBox(root_ + "\\Data能")}) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  EXPECT_NE(quillet::SjisGetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadBytes(root_ + "\\Data能\\dict.txt"), "words");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));

  // What the restore replaced waits in the safety archive, and restoring it undoes the restore.
  const std::string before = "260105_083042" + std::string(kBeforeRestoreSuffix) + ".LZH";
  ASSERT_TRUE(Exists(store_ + "\\" + before));
  // It also names the files that the restore created, which were not there before.
  EXPECT_EQ(Unpacked(store_ + "\\" + before, "lhasa"),
            (Entries{{"ZEWO\\RG0\\save\\a.sav", "slot a, later"},
                     {"ZEWO_NEW.TXT", "ZEWO\\RG0\\save\\sub\\b.sav\r\nZEWO\\IN0\\dict.txt\r\n"}}));
  fixedTime.minute = 31;
  RestoreArchive(0, 'c', before);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a, later") << ReadBytes("_errdb.TXT");
  EXPECT_FALSE(Exists(game_ + "\\save\\sub\\b.sav")) << "the undo takes away what the restore created";
  EXPECT_FALSE(Exists(root_ + "\\Data能\\dict.txt"));
  // That undo has its own safety archive, which brings the restored state back.
  const std::string undo = "260105_083142" + std::string(kBeforeRestoreSuffix) + ".LZH";
  ASSERT_TRUE(Exists(store_ + "\\" + undo));
  RestoreArchive(0, 'c', undo);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  EXPECT_EQ(ReadBytes(root_ + "\\Data能\\dict.txt"), "words");
  fixedTime.minute = 1;
}

TEST_F(BackupTest, DirectBackupRestoresOnlyWhereTheDefinitionPoints) {
  Define("10a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  const std::string program = store_ + "\\01050801.exe";
  ASSERT_TRUE(Exists(program)) << ReadBytes("_errdb.TXT");
  EXPECT_FALSE(Exists(store_ + "\\01050801.LZH"));
  EXPECT_TRUE(recorder_.boxes.empty());
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]), std::vector<std::string>{"01050801.exe"});

  PutFile(game_ + "\\save\\a.sav", "changed");
  PutFile(game_ + "\\save\\new.sav", "made after the backup");
  quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  quillet::SjisDeleteFile((game_ + "\\save\\sub\\b.sav").c_str());
  fixedTime.minute = 30;
  RestoreArchive(0, 'c', "01050801.exe");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  // A direct restore keeps a safety program too, listed beside the archive; restoring it
  // puts back what was replaced and takes away what the restore created.
  const std::string safety = "01050830" + std::string(kBeforeRestoreSuffix) + ".exe";
  std::vector<std::string> listed = ListArchives('c', DefinitionCatalogue[0]);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"01050801.exe", safety}));
  fixedTime.minute = 31;
  RestoreArchive(0, 'c', safety);
  fixedTime.minute = 1;
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "changed") << ReadBytes("_errdb.TXT");
  EXPECT_FALSE(Exists(game_ + "\\save\\sub\\b.sav"));
  EXPECT_EQ(ReadBytes(game_ + "\\save\\new.sav"), "made after the backup");

  // On a machine where the game lives elsewhere, the stored paths are not written.
  PutFile(game_ + "\\save\\a.sav", "changed again");
  key_.SetString("Game", "ExePath", root_ + "\\Elsewhere\\game.exe");
  RestoreArchive(0, 'c', "01050801.exe");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "changed again");
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_NE(recorder_.boxes[0].text.find("復元しません"), std::string::npos);
}

TEST_F(BackupTest, FailuresLeaveOriginalsAndEarlierArchivesAlone) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  const std::string first = store_ + "\\260105_080142.LZH";
  ASSERT_TRUE(Exists(first));
  const std::string firstBytes = ReadBytes(first);

  // The program is not installed here.
  recorder_.boxes.clear();
  DefinitionCatalogue[0].registryRefs[0][1] = "Missing";
  RunBackup(0);
  const std::vector<RecordedBox> notInstalled = {{"レジストリの参照に失敗したようです。", "REG Error", 0x40},
                                                 ErrorBox("ファイルが見つかりません")};
  EXPECT_EQ(recorder_.boxes, notInstalled);
  EXPECT_NE(ReadBytes("_ZwLog.TXT").find("バックアップ失敗 / インストールされていません"), std::string::npos);
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 1u);
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));
  DefinitionCatalogue[0].registryRefs[0][1] = "ExePath";

  // A damaged archive is found before anything is unpacked or replaced.
  std::string damaged = firstBytes;
  damaged[damaged.size() / 2] ^= 0x55;
  WriteBytes(store_ + "\\260105_999999.LZH", damaged);
  PutFile(game_ + "\\save\\a.sav", "newer");
  recorder_.boxes.clear();
  RestoreArchive(0, 'c', "260105_999999.LZH");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("展開のエラーでし\r\nアーカイブが壊れています")});
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));

  // A file stands where the archive folder should be: said before anything is copied.
  DefinitionCatalogue[0].saveFolder = save_ + "\\blocked";
  WriteBytes(store_ + "\\blocked", "in the way");
  recorder_.boxes.clear();
  RunBackup(0);
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("圧縮のエラーでし\r\n保存先のフォルダがないか、作れません")});
  EXPECT_EQ(ReadBytes(store_ + "\\blocked"), "in the way");
  EXPECT_EQ(ReadBytes(first), firstBytes);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));
}

// A lookup that finds nothing gives "0": an item must then never become a path of the
// current drive's root or folder, neither read by a backup nor written by a restore.
TEST_F(BackupTest, AnItemWithoutItsPlaceHereNeverNamesTheCurrentDrive) {
  // The drive holds nothing the program works in: Wine names a file by the deepest drive
  // that reaches it, and a drive appearing mid-run would make the work folders look linked.
  const std::string drive = root_ + "\\drive";
  ASSERT_TRUE(CreateDirectoryA(drive.c_str(), nullptr));
  ASSERT_TRUE(RunShellScript("ln -sfn {" + drive + "} \"$WINEPREFIX/dosdevices/r:\""));
  ASSERT_TRUE(SetCurrentDirectoryA("r:\\"));
  key_.SetString("Game", "Folder", game_);
  DefinitionCatalogue[0].registryRefs[1][0] = key_.path() + "\\Game";
  // What a wrong expansion would reach: r:\save, and r:\0 below the current folder.
  PutFile(drive + "\\save\\a.sav", "not the game's");
  PutFile(drive + "\\0\\save\\a.sav", "not the game's either");

  struct Case {
    const char* switches;
    const char* list;
  } const cases[] = {
      {"00a -r -x1", "[%RG0%%-1%\\save\\*.*]"},
      {"00a -r -x1", "[%RG1%\\save\\*.*]"},
      {"10a -r -x1", "[%RG0%%-1%\\save\\*.*]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    RemoveTreeForGood(store_);
    Define(c.switches, c.list);
    DefinitionCatalogue[0].registryRefs[0][1] = "ExePath";
    DefinitionCatalogue[0].registryRefs[1][1] = "Folder";
    recorder_.boxes.clear();
    RunBackup(0);
    const std::vector<std::string> made = ListArchives('c', DefinitionCatalogue[0]);
    ASSERT_EQ(made.size(), 1u) << ReadBytes("_errdb.TXT");

    // The program is not installed here: nothing is packed, nothing is put back.
    DefinitionCatalogue[0].registryRefs[0][1] = DefinitionCatalogue[0].registryRefs[1][1] = "Missing";
    RunBackup(0);
    EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]), made);
    EXPECT_EQ(recorder_.boxes.back(), ErrorBox("ファイルが見つかりません"));
    recorder_.boxes.clear();
    fixedTime.minute = 30;
    RestoreArchive(0, 'c', made[0]);
    fixedTime.minute = 1;
    EXPECT_EQ(recorder_.boxes.back(), ErrorBox("この定義が指す場所がこの PC で見つからないため、復元しません"));
    EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]), made) << "no safety archive for a restore that is not made";
    EXPECT_EQ(Tree(drive + "\\save"), (std::map<std::string, std::string>{{"a.sav", "not the game's"}}));
    EXPECT_EQ(Tree(drive + "\\0"), (std::map<std::string, std::string>{{"save", "dir"}, {"save\\a.sav", "not the game's either"}}));
  }

  // An optional item without its place is left out; the others are saved.
  RemoveTreeForGood(store_);
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*] [%RG1%%FNO%\\save\\*.*]");
  DefinitionCatalogue[0].registryRefs[0][1] = "ExePath";
  recorder_.boxes.clear();
  RunBackup(0);
  const std::vector<std::string> made = ListArchives('c', DefinitionCatalogue[0]);
  ASSERT_EQ(made.size(), 1u) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(Unpacked(store_ + "\\" + made[0], "lhasa"),
            (Entries{{"ZEWO\\RG0\\save\\a.sav", "slot a"}, {"ZEWO\\RG0\\save\\sub\\b.sav", "slot b"}}));
  ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));
  RunShellScript("rm -f \"$WINEPREFIX/dosdevices/r:\"");
}

BOOL WINAPI RefuseFolder(LPCSTR, LPSECURITY_ATTRIBUTES) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
BOOL WINAPI RefuseDelete(LPCSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
int WINAPI RefuseShellOperation(LPSHFILEOPSTRUCTA) { return ERROR_ACCESS_DENIED; }
DWORD WINAPI RefuseIniRead(LPCSTR, LPCSTR, LPCSTR, LPSTR buffer, DWORD room, LPCSTR) {
  if (room) buffer[0] = '\0';
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

// The Win32 calls of a backup and a delete made to fail: each is reported by name, and
// the user's files and the earlier archive stay as they were.
TEST_F(BackupTest, EachFailingCallIsReportedAndLosesNothing) {
  struct Case {
    const char* what;
    void (*swap)(Win32Calls&);
    std::vector<std::string> boxes;  // the texts of the error boxes, in order
    const char* logged;              // in the error file
    int archivesAfter;               // in the store, the earlier one included
  };
  const Case cases[] = {
      {"the store folder cannot be made", [](Win32Calls& t) { t.CreateDirectoryA = RefuseFolder; },
       {"圧縮のエラーでし\r\n書き込みが許されていません（読み取り専用か、権限がありません）"}, "(CreateDirectoryA: ", 1},
      {"the staged copies cannot be deleted", [](Win32Calls& t) { t.DeleteFileA = RefuseDelete; },
       {"削除失敗"}, "(DeleteFileA: ", 2},
      {"the INI file cannot be read", [](Win32Calls& t) { t.GetPrivateProfileStringA = RefuseIniRead; },
       {"INIファイルを読めませんでした"}, "(GetPrivateProfileStringA: ", 2},
  };
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*][%IN0%\\*.*]");
  RunBackup(0);
  const std::string first = store_ + "\\260105_080142.LZH";
  ASSERT_TRUE(Exists(first));
  const std::string firstBytes = ReadBytes(first);
  const Entries sources = Tree(root_ + "\\Games"), data = Tree(root_ + "\\Data能");
  int second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case backs up in a second of its own, into a folder of its own.
    fixedTime.second = 50 + second++;
    DefinitionCatalogue[0].saveFolder = save_;
    if (std::string(c.what).find("folder") != std::string::npos) DefinitionCatalogue[0].saveFolder = save_ + "\\new";
    recorder_.boxes.clear();
    WriteBytes("_errdb.TXT", "");
    {
      Win32TableScope table;
      c.swap(Sys());
      RunBackup(0);
    }
    std::vector<std::string> texts;
    for (const RecordedBox& b : recorder_.boxes)
      if (b.caption == "エラーメッセージ") texts.push_back(b.text);
    // A box per undeletable file: the first says it, the rest say the same.
    if (!texts.empty() && texts[0] == "削除失敗") texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(texts, c.boxes);
    EXPECT_NE(ReadBytes("_errdb.TXT").find(c.logged), std::string::npos) << ReadBytes("_errdb.TXT");
    EXPECT_EQ(ReadBytes(first), firstBytes);
    EXPECT_EQ(Tree(root_ + "\\Games"), sources);
    EXPECT_EQ(Tree(root_ + "\\Data能"), data);
    DefinitionCatalogue[0].saveFolder = save_;
    EXPECT_EQ(static_cast<int>(ListArchives('c', DefinitionCatalogue[0]).size()), c.archivesAfter);
    StageFiles(" ", " ", kStageWipe);
  }
  fixedTime.second = 42;

  // The shell cannot move the archive to the Recycle Bin: said, and the archive stays.
  recorder_.boxes.clear();
  {
    Win32TableScope table;
    Sys().SHFileOperationA = RefuseShellOperation;
    EXPECT_FALSE(DeleteArchive(0, 'c', "260105_080142.LZH"));
  }
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("削除に失敗しました")});
  EXPECT_EQ(ReadBytes(first), firstBytes);
}

BOOL WINAPI RefuseGameAttributes(LPCSTR path, DWORD attributes) {
  if (std::string(path).find("\\Games\\") != std::string::npos) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return quillet::SjisSetFileAttributes(path, attributes);
}

// A read-only file the restore cannot make writable is left as it is and named; the
// other files come back, and the safety archive holds what was there.
TEST_F(BackupTest, ARestoreThatCannotChangeATargetsBitsLeavesItAndSaysSo) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  ASSERT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 1u);
  PutFile(game_ + "\\save\\a.sav", "newer", FILE_ATTRIBUTE_READONLY);
  quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  PutFile(game_ + "\\save\\sub\\b.sav", "newer b");
  recorder_.boxes.clear();
  WriteBytes("_errdb.TXT", "");
  fixedTime.minute = 30;
  {
    Win32TableScope table;
    Sys().SetFileAttributesA = RefuseGameAttributes;
    RestoreArchive(0, 'c', "260105_080142.LZH");
  }
  fixedTime.minute = 1;
  // a.sav cannot be made writable; b.sav comes back but cannot get its read-only bit.
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>(2, ErrorBox("コピー失敗")));
  for (const char* name : {"\\a.sav (SetFileAttributesA: ", "\\b.sav (SetFileAttributesA: "})
    EXPECT_NE(ReadBytes("_errdb.TXT").find(name), std::string::npos) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_NE(quillet::SjisGetFileAttributes((game_ + "\\save\\a.sav").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  const std::string safety = store_ + "\\260105_083042" + kBeforeRestoreSuffix + ".LZH";
  EXPECT_EQ(Unpacked(safety, "lhasa"),
            (Entries{{"ZEWO\\RG0\\save\\a.sav", "newer"},
                     {"ZEWO\\RG0\\save\\sub\\b.sav", "newer b"},
                     {"ZEWO_NEW.TXT", ""}}));
}

// The preview counts what the backup copies, also for a registry value naming a file.
TEST_F(BackupTest, PreviewAndBackupTakeTheSameFiles) {
  PutFile(game_ + "\\game.exe", "exe");
  struct Case {
    const char* list;
    int64_t files;  // what both find
  };
  const Case cases[] = {{"[%RG0%%-1%\\save\\*.*]", 2}, {"[%RG0%%-1%\\save\\a.*]", 1}, {"[%RG0%]", 0}};
  int second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    fixedTime.second = 10 + second++;
    Define("00a -r -x1", c.list);
    recorder_.boxes.clear();
    const Preview preview = PreviewDefinition(0, 'c');
    EXPECT_EQ(preview.files, c.files);
    EXPECT_TRUE(recorder_.boxes.empty()) << "the preview asks nothing";
    copyCount = 0;
    RunBackup(0);
    EXPECT_EQ(copyCount, c.files);
    if (c.files == 0) {
      EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("ファイルが見つかりません")});
    }
  }
  fixedTime.second = 42;
}

// A folder in the store named like an archive is no archive: it is never deleted.
TEST_F(BackupTest, AFolderNamedLikeAnArchiveIsNotDeleted) {
  PutFile(store_ + "\\260105_080142.LZH\\inside.txt", "kept");
  EXPECT_FALSE(DeleteArchive(0, 'c', "260105_080142.LZH"));
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("削除に失敗しました")});
  EXPECT_EQ(ReadBytes(store_ + "\\260105_080142.LZH\\inside.txt"), "kept");
}

TEST_F(BackupTest, DeleteMovesTheArchiveAwayAndSaysWhenItCannot) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  ASSERT_TRUE(Exists(store_ + "\\260105_080142.LZH"));
  EXPECT_TRUE(DeleteArchive(0, 'c', "260105_080142.LZH"));
  EXPECT_FALSE(Exists(store_ + "\\260105_080142.LZH"));
  EXPECT_TRUE(recorder_.boxes.empty());
  EXPECT_FALSE(DeleteArchive(0, 'c', "260105_080142.LZH"));
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("削除に失敗しました")});
  EXPECT_TRUE(Exists(store_)) << "the archive folder stays";
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The store on a small disk of its own, mapped to the drive q: of this prefix.
class SmallStoreTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (HasFatalFailure()) return;
    mount_ = "/tmp/quillet-store-" + std::to_string(GetCurrentProcessId());
    // As root, or through sudo without a password.
    const std::string as = "$([ \"$(id -u)\" = 0 ] || echo sudo -n) ";
    if (!RunShellScript("mkdir -p " + mount_ + " && " + as + "mount -t tmpfs -o size=256k tmpfs " + mount_ +
                        " && ln -sfn " + mount_ + " \"$WINEPREFIX/dosdevices/q:\"") ||
        quillet::SjisGetFileAttributes("q:\\") == INVALID_FILE_ATTRIBUTES)
      GTEST_FAIL() << "no 256 KiB tmpfs could be mounted at " << mount_ << " as drive q: (mounting needs root)";
    mounted_ = true;
    TheDriveBoxes().mainDrive = [] { return 'q'; };
    store_ = "q:\\ZEWOSTOR\\" + save_;
  }
  void TearDown() override {
    if (mounted_) RunShellScript("rm -f \"$WINEPREFIX/dosdevices/q:\"; $([ \"$(id -u)\" = 0 ] || echo sudo -n) umount " + mount_ + "; rmdir " + mount_);
    RemoveTreeForGood("C:\\ZEWOSTOR\\" + save_);
    BackupTest::TearDown();
  }

  std::string mount_;
  bool mounted_ = false;
};

TEST_F(SmallStoreTest, AFullOrReadOnlyDiskLosesNothing) {
  Define("00a -r -x1 -m0", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  const std::string first = store_ + "\\260105_080142.LZH";
  ASSERT_TRUE(Exists(first)) << ReadBytes("_errdb.TXT");
  const std::string firstBytes = ReadBytes(first);

  // Saves that no longer fit: the backup fails, and nothing half written stays.
  std::string big(400 * 1024, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 13);
  PutFile(game_ + "\\save\\big.sav", big);
  recorder_.boxes.clear();
  RunBackup(0);
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("圧縮のエラーでし\r\nディスクの空きが足りません")});
  EXPECT_EQ(ListArchives('q', DefinitionCatalogue[0]), std::vector<std::string>{"260105_080142.LZH"});
  EXPECT_EQ(ReadBytes(first), firstBytes);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\big.sav"), big);

  // A read-only store. The state before a restore cannot go beside the archive: it goes
  // to the store on the temporary folder's drive, and the user is told where.
  quillet::SjisDeleteFile((game_ + "\\save\\big.sav").c_str());
  ASSERT_TRUE(RunShellScript("mount -o remount,ro " + mount_));
  recorder_.boxes.clear();
  fixedTime.second = 50;
  RunBackup(0);
  fixedTime.second = 42;
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("圧縮のエラーでし\r\n書き込みが許されていません（読み取り専用か、権限がありません）")});
  PutFile(game_ + "\\save\\a.sav", "changed");
  recorder_.boxes.clear();
  fixedTime.minute = 30;
  RestoreArchive(0, 'q', "260105_080142.LZH");
  fixedTime.minute = 1;
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a") << ReadBytes("_errdb.TXT");
  const std::string kept = "C:\\ZEWOSTOR\\" + save_ + "\\260105_083042" + kBeforeRestoreSuffix + ".LZH";
  ASSERT_EQ(recorder_.boxes.size(), 1u) << ReadBytes("_errdb.TXT");
  EXPECT_NE(recorder_.boxes[0].text.find(kept), std::string::npos) << recorder_.boxes[0].text;
  EXPECT_EQ(Unpacked(kept, "lhasa"), (Entries{{"ZEWO\\RG0\\save\\a.sav", "changed"},
                                              {"ZEWO\\RG0\\save\\sub\\b.sav", "slot b"},
                                              {"ZEWO_NEW.TXT", ""}}));
  EXPECT_EQ(ListArchives('q', DefinitionCatalogue[0]), std::vector<std::string>{"260105_080142.LZH"});
  // With no place at all that takes it, nothing is replaced.
  RemoveTreeForGood("C:\\ZEWOSTOR\\" + save_);
  PutFile("C:\\ZEWOSTOR\\" + save_, "a file in the way");
  PutFile(game_ + "\\save\\a.sav", "changed again");
  recorder_.boxes.clear();
  RestoreArchive(0, 'q', "260105_080142.LZH");
  quillet::SjisDeleteFile(("C:\\ZEWOSTOR\\" + save_).c_str());
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "changed again");
  EXPECT_EQ(recorder_.boxes.back(), ErrorBox("復元前の状態を保存できないため、復元を中止しました"));
  // Delete keeps the row when the file stays.
  EXPECT_FALSE(DeleteArchive(0, 'q', "260105_080142.LZH"));
  EXPECT_EQ(ReadBytes(first), firstBytes);

  // The drive taken away: a backup and a restore say so.
  ASSERT_TRUE(RunShellScript("rm -f \"$WINEPREFIX/dosdevices/q:\""));
  recorder_.boxes.clear();
  RunBackup(0);
  RestoreArchive(0, 'q', "260105_080142.LZH");
  const RecordedBox absent[] = {ErrorBox("圧縮のエラーでし\r\nドライブ Q: がありません（接続されていないか、ディスクが入っていません）"),
                                ErrorBox("展開のエラーでし\r\nドライブ Q: がありません（接続されていないか、ディスクが入っていません）")};
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>(std::begin(absent), std::end(absent)));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Another machine: other install folder, other Windows folder, another Windows family.
TEST_F(BackupTest, ARestoreOnAnotherMachinePutsEveryFileIntoThatMachinesFolders) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string ini = "quillet-test-" + std::to_string(GetCurrentProcessId()) + ".ini";
  const std::string here = std::string(windows) + "\\" + ini;
  WriteBytes(here, "[x]\r\ny=1\r\n");
  Define("00a -r -x1", "[%WIN%\\" + ini + "] [%RG0%%-1%\\save\\*.*]");
  DetectOsKind();
  RunBackup(0);
  quillet::SjisDeleteFile(here.c_str());
  ASSERT_TRUE(Exists(store_ + "\\260105_080142.LZH")) << ReadBytes("_errdb.TXT");

  // The other machine runs Windows 98 in D:\WIN98-like folder and has the game elsewhere.
  const std::string otherWindows = root_ + "\\OtherWin";
  const std::string otherGame = root_ + "\\Other Games\\ソフト";
  quillet::SjisCreateDirectory(otherWindows.c_str(), nullptr);
  key_.SetString("Game", "ExePath", otherGame + "\\game.exe");
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_SET_VALUE, &k),
            ERROR_SUCCESS);
  RegSetValueExA(k, "SystemRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>(otherWindows.c_str()),
                 static_cast<DWORD>(otherWindows.size() + 1));
  OsKind = kOsKind98;
  RestoreArchive(0, 'c', "260105_080142.LZH");
  RegDeleteValueA(k, "SystemRoot");
  RegCloseKey(k);
  DetectOsKind();

  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(ReadBytes(otherWindows + "\\" + ini), "[x]\r\ny=1\r\n");
  EXPECT_EQ(ReadBytes(otherGame + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(otherGame + "\\save\\sub\\b.sav"), "slot b");
  EXPECT_FALSE(Exists(here)) << "nothing goes to this machine's folders";
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

struct RecordingSink : ProgressSink {
  std::vector<std::pair<std::string, uint64_t>> steps;
  std::map<std::string, std::vector<std::string>> files;  // by step
  void Step(const Text& step, uint64_t total) override { steps.push_back({step, total}); }
  void Advance(const Text& file, uint64_t) override { files[steps.empty() ? "" : steps.back().first].push_back(file); }
};

// Log lines without their date and time.
std::string WithoutTimes(const std::string& log) {
  std::string out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start + 1);
    size_t cut = line.find("  ", line.find("  ") + 2);
    out += cut == std::string::npos ? line : line.substr(cut + 2);
    start = end + 1;
  }
  return out;
}

TEST_F(BackupTest, ProgressIsReportedAndChangesNothingOfTheBackup) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  // What the archive holds: its folder entries carry the time the staging area was made.
  const Entries plain = Unpacked(store_ + "\\260105_080142.LZH", "lhasa");
  const std::string plainLog = WithoutTimes(ReadBytes("_ZwLog.TXT"));
  quillet::SjisDeleteFile((store_ + "\\260105_080142.LZH").c_str());
  quillet::SjisDeleteFile("_ZwLog.TXT");

  RecordingSink sink;
  SetProgressSink(&sink);
  RunBackup(0);
  SetProgressSink(nullptr);
  EXPECT_EQ(Unpacked(store_ + "\\260105_080142.LZH", "lhasa"), plain);
  EXPECT_EQ(WithoutTimes(ReadBytes("_ZwLog.TXT")), plainLog);

  const std::vector<std::pair<std::string, uint64_t>> steps = {
      {kStepCopying, 0}, {kStepPacking, 12}, {kStepTesting, 12}, {kStepWiping, 0}};  // "slot a" and "slot b"
  EXPECT_EQ(sink.steps, steps);
  EXPECT_EQ(sink.files[kStepCopying].size(), 2u);
  // The library reports every entry it packs and tests, under the user's own paths.
  const std::vector<std::string> entries = {game_ + "\\save\\a.sav", game_ + "\\save\\sub\\b.sav"};
  std::vector<std::string> packed = sink.files[kStepPacking], tested = sink.files[kStepTesting];
  std::sort(packed.begin(), packed.end());
  std::sort(tested.begin(), tested.end());
  EXPECT_EQ(packed, entries);
  EXPECT_EQ(tested, entries);

  // A restore reports its steps too.
  RecordingSink restoreSink;
  SetProgressSink(&restoreSink);
  RestoreArchive(0, 'c', "260105_080142.LZH");
  SetProgressSink(nullptr);
  std::vector<std::string> names;
  for (const auto& s : restoreSink.steps) names.push_back(s.first);
  EXPECT_EQ(names, (std::vector<std::string>{kStepTesting, kStepUnpacking, kStepPlanning, kStepKeeping, kStepWiping,
                                             kStepRestoring, kStepWiping}));
  EXPECT_EQ(restoreSink.files[kStepUnpacking].size(), 2u);
  // Every step names the user's files, never a work area's.
  for (const auto& [step, files] : restoreSink.files) {
    if (step == kStepWiping) continue;
    for (const std::string& file : files) {
      if (file == "（復元で新しく作られるファイルの一覧）") continue;
      EXPECT_EQ(file.compare(0, game_.size(), game_), 0) << step << ": " << file;
    }
  }
}


// The staging area takes second names of the user's files where it can. Nothing of the
// backup may then write into them or change their bits: not items that overlap, not the
// wipe, not a wipe of names left by a killed run whose files have since become read-only.
TEST_F(BackupTest, StagedSecondNamesNeverChangeTheUsersFiles) {
  PutFile(game_ + "\\save\\c.sav", std::string(300000, 'c'));
  const auto before = Tree(game_);
  struct LinkWatch : ProgressSink {
    std::string staged;
    uint32_t names = 0;
    void Step(const Text& step, uint64_t) override {
      if (step == kStepPacking) names = FileNameCount(staged);
    }
    void Advance(const Text&, uint64_t) override {}
  } watch;
  watch.staged = StagingArea() + "\\RG0\\save\\c.sav";
  // Both items stage into RG0\save: the second finds the first's names in its way.
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*] [%RG0%%-1%\\save\\*.sav]");
  SetProgressSink(&watch);
  RunBackup(0);
  SetProgressSink(nullptr);
  EXPECT_EQ(watch.names, 2u) << "the staged file is a second name of the user's";
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(Tree(game_), before);
  const Entries packed = {{"ZEWO\\RG0\\save\\a.sav", "slot a"},
                          {"ZEWO\\RG0\\save\\c.sav", std::string(300000, 'c')},
                          {"ZEWO\\RG0\\save\\sub\\b.sav", "slot b"}};
  EXPECT_EQ(Unpacked(store_ + "\\260105_080142.LZH", "lhasa"), packed);

  // Names left by a killed run, whose file the user has since made read-only: the wipe
  // leaves that name (and says so) rather than take the user's bit away.
  ASSERT_TRUE(PrepareStagingArea());
  EXPECT_EQ(StageFiles("RG0\\save\\*.*", game_ + "\\save\\*.*", kStageIn, Placing::kLinkWherePossible), 0);
  ASSERT_EQ(FileNameCount(watch.staged), 2u);
  quillet::SjisSetFileAttributes((game_ + "\\save\\c.sav").c_str(), FILE_ATTRIBUTE_READONLY);
  recorder_.boxes.clear();
  EXPECT_EQ(StageFiles(" ", " ", kStageWipe), 0);
  EXPECT_NE(quillet::SjisGetFileAttributes((game_ + "\\save\\c.sav").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\c.sav"), std::string(300000, 'c'));
  EXPECT_TRUE(Exists(watch.staged));
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("削除失敗")});
  EXPECT_NE(ReadBytes("_errdb.TXT").find(watch.staged), std::string::npos);
  // Once the file may change again, the name goes.
  quillet::SjisSetFileAttributes((game_ + "\\save\\c.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(StageFiles(" ", " ", kStageWipe), 0);
  EXPECT_FALSE(Exists(StagingArea()));
  EXPECT_EQ(ReadBytes(game_ + "\\save\\c.sav"), std::string(300000, 'c'));
}

// A definition without a file list puts nothing back: the archive is unpacked for the
// user to take from, which the run's summary says without a box to answer.
TEST_F(BackupTest, WithoutAFileListTheArchiveWaitsUnpackedAndNoBoxAsks) {
  Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
  RunBackup(0);
  ASSERT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 1u);
  PutFile(game_ + "\\save\\a.sav", "newer");
  DefinitionCatalogue[0].contentFlags = 0;
  struct SummarySink : ProgressSink {
    std::string summary;
    void Step(const Text&, uint64_t) override {}
    void Advance(const Text&, uint64_t) override {}
    void Finished(const Text& text) override { summary = text; }
  } sink;
  recorder_.boxes.clear();
  SetProgressSink(&sink);
  RestoreArchive(0, 'c', "260105_080142.LZH");
  SetProgressSink(nullptr);
  EXPECT_TRUE(recorder_.boxes.empty());
  EXPECT_EQ(sink.summary.compare(0, std::string("解凍に成功しました").size(), "解凍に成功しました"), 0) << sink.summary;
  EXPECT_NE(sink.summary.find(UnpackArea() + "\\ZEWO"), std::string::npos) << sink.summary;
  EXPECT_EQ(ReadBytes(UnpackArea() + "\\ZEWO\\RG0\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 1u) << "nothing replaced, no safety archive";
}
}  // namespace
}  // namespace quillet
