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
#include "engine/progress.h"
#include "engine/restore.h"
#include "engine/store.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

using Entries = std::map<std::string, std::string>;

ClockTime fixedTime{2026, 1, 5, 8, 1, 42};
ClockTime FixedClock() { return fixedTime; }

const RecordedBox kIniBox(const std::string& value) { return {value, "INI情報", 0x40}; }

// Backups and restores of real definitions on this machine, with the real library,
// into C:\ZEWOSTOR\<a folder of the test's own>.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QUILLET_DLL_DIR
    GTEST_SKIP() << "the archiver library is not part of this build";
#else
    SetDllDirectoryA(QUILLET_DLL_DIR);
    ASSERT_TRUE(LoadArchiverLibrary());
#endif
    root_ = scratch_.path().string();
    Settings.logEnabled = 1;
    SetTempFolder(root_ + "\\tmp\\");
    TheDriveBoxes().mainDrive = [] { return 'c'; };
    BackupClock = FixedClock;
    save_ = "QuilletTest-" + std::to_string(GetCurrentProcessId());
    store_ = "C:\\ZEWOSTOR\\" + save_;
    RemoveTreeForGood(store_);
    game_ = root_ + "\\Games\\ソフト表";
    key_.SetString("Game", "ExePath", game_ + "\\game.exe");
    WriteBytes("app.ini", "[Paths]\r\nData=" + root_ + "\\Data能\r\n");

    BakList& d = DefinitionCatalogue[0];
    d = BakList{};
    d.saveFolder = save_;
    d.registryRefs[0][0] = key_.path() + "\\Game";
    d.registryRefs[0][1] = "ExePath";
    const std::string ini[] = {root_ + "\\app.ini", "Paths", "Data", "-1"};
    for (int i = 0; i < 4; ++i) d.iniRefs[0][i] = ini[i];
    d.contentFlags = kHasFileList;
    rowMap[0] = 0;

    PutFile(game_ + "\\save\\a.sav", "slot a");
    PutFile(game_ + "\\save\\sub\\b.sav", "slot b", FILE_ATTRIBUTE_READONLY);
    PutFile(root_ + "\\Data能\\dict.txt", "words");
  }
  void TearDown() override {
    RemoveTreeForGood(store_);
    TheDriveBoxes() = DriveBoxes{};
    BackupClock = Now;
  }

  void Define(const std::string& archiverSwitch, const std::string& fileList) {
    DefinitionCatalogue[0].archiverSwitch = archiverSwitch;
    DefinitionCatalogue[0].fileList = fileList;
  }
  bool Exists(const std::string& path) { return quillet::SjisGetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // What an independent reader finds in an archive.
  Entries Unpacked(const std::string& archive, const char* tool) {
    const std::string out = root_ + "\\out-" + tool;
    RemoveTreeForGood(out);
    quillet::SjisCreateDirectory(out.c_str(), nullptr);
    const std::string log = root_ + "\\" + tool + ".log";
    WriteBytes(log, "");
    std::string script = std::string(tool) == "lhasa" ? "cd {" + out + "} && lhasa xq {" + archive + "}"
                                                      : "bsdtar -xf {" + archive + "} -C {" + out + "}";
    EXPECT_TRUE(RunShellScript(script + " >{" + log + "} 2>&1")) << tool;
    EXPECT_EQ(ReadBytes(log), "") << tool;
    Entries found;
    for (const auto& [path, content] : Tree(out))
      if (content.compare(0, 3, "dir") != 0) found[path] = content.substr(0, content.find(" ["));
    return found;
  }

  ScratchFolder scratch_;
  BoxRecorder recorder_;
  TestRegistryKey key_;
  std::string root_, save_, store_, game_;
};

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
  EXPECT_EQ(Unpacked(store_ + "\\" + before, "lhasa"), (Entries{{"ZEWO\\RG0\\save\\a.sav", "slot a, later"}}));
  RestoreArchive(0, 'c', before);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a, later");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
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
  RestoreArchive(0, 'c', "01050801.exe");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");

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
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("展開のエラーでし")});
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));

  // The archiver fails: a file stands where the archive folder should be.
  DefinitionCatalogue[0].saveFolder = save_ + "\\blocked";
  WriteBytes(store_ + "\\blocked", "in the way");
  recorder_.boxes.clear();
  RunBackup(0);
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("圧縮のエラーでし")});
  EXPECT_EQ(ReadBytes(store_ + "\\blocked"), "in the way");
  EXPECT_EQ(ReadBytes(first), firstBytes);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "newer");
  EXPECT_FALSE(Exists(root_ + "\\tmp\\ZEWO"));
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
    if (IsSkipped()) return;
    mount_ = "/tmp/quillet-store-" + std::to_string(GetCurrentProcessId());
    if (!RunShellScript("mkdir -p " + mount_ + " && mount -t tmpfs -o size=256k tmpfs " + mount_ +
                        " && ln -sfn " + mount_ + " \"$WINEPREFIX/dosdevices/q:\"") ||
        quillet::SjisGetFileAttributes("q:\\") == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no small disk can be mounted here";
    mounted_ = true;
    TheDriveBoxes().mainDrive = [] { return 'q'; };
    store_ = "q:\\ZEWOSTOR\\" + save_;
  }
  void TearDown() override {
    if (mounted_) RunShellScript("rm -f \"$WINEPREFIX/dosdevices/q:\"; umount " + mount_ + "; rmdir " + mount_);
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
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("圧縮のエラーでし")});
  EXPECT_EQ(ListArchives('q', DefinitionCatalogue[0]), std::vector<std::string>{"260105_080142.LZH"});
  EXPECT_EQ(ReadBytes(first), firstBytes);
  EXPECT_EQ(ReadBytes(game_ + "\\save\\big.sav"), big);

  // A read-only store. A restore that would replace files cannot keep their state
  // beside the archive, so it replaces nothing and says why.
  quillet::SjisDeleteFile((game_ + "\\save\\big.sav").c_str());
  ASSERT_TRUE(RunShellScript("mount -o remount,ro " + mount_));
  PutFile(game_ + "\\save\\a.sav", "changed");
  recorder_.boxes.clear();
  RestoreArchive(0, 'q', "260105_080142.LZH");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "changed");
  EXPECT_EQ(recorder_.boxes.back(), ErrorBox("復元前の状態を保存できないため、復元を中止しました"));
  // With nothing to replace, it restores.
  quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveTreeForGood(game_ + "\\save");
  RestoreArchive(0, 'q', "260105_080142.LZH");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\a.sav"), "slot a");
  EXPECT_EQ(ReadBytes(game_ + "\\save\\sub\\b.sav"), "slot b");
  // Delete keeps the row when the file stays.
  EXPECT_FALSE(DeleteArchive(0, 'q', "260105_080142.LZH"));
  EXPECT_EQ(ReadBytes(first), firstBytes);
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
  const std::string plain = ReadBytes(store_ + "\\260105_080142.LZH");
  const std::string plainLog = WithoutTimes(ReadBytes("_ZwLog.TXT"));
  quillet::SjisDeleteFile((store_ + "\\260105_080142.LZH").c_str());
  quillet::SjisDeleteFile("_ZwLog.TXT");

  RecordingSink sink;
  SetProgressSink(&sink);
  RunBackup(0);
  SetProgressSink(nullptr);
  EXPECT_EQ(ReadBytes(store_ + "\\260105_080142.LZH"), plain);
  EXPECT_EQ(WithoutTimes(ReadBytes("_ZwLog.TXT")), plainLog);

  const std::vector<std::pair<std::string, uint64_t>> steps = {
      {kStepCopying, 0}, {kStepPacking, 12}, {kStepTesting, 12}};  // "slot a" and "slot b"
  EXPECT_EQ(sink.steps, steps);
  EXPECT_EQ(sink.files[kStepCopying].size(), 2u);
  // The library reports every entry it packs and tests.
  const std::vector<std::string> entries = {"ZEWO\\RG0\\save\\a.sav", "ZEWO\\RG0\\save\\sub\\b.sav"};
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
  EXPECT_EQ(names, (std::vector<std::string>{kStepTesting, kStepUnpacking, kStepKeeping, kStepRestoring}));
  EXPECT_EQ(restoreSink.files[kStepUnpacking].size(), 2u);
}

}  // namespace
}  // namespace quillet
