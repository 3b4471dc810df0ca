// What a backup tells its caller, and what a kept number of archives does after it.
#include <gtest/gtest.h>

#include "archiver/archiver.h"
#include "core/drive_boxes.h"
#include "core/log.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/backup.h"
#include "engine/backup_batch.h"
#include "engine/store.h"
#include "platform/files.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

int copiesLeft = 0;
BOOL WINAPI CopyThenFail(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (copiesLeft-- > 0) return ::CopyFileA(from, to, failIfExists);
  SetLastError(ERROR_SHARING_VIOLATION);
  return FALSE;
}

class BackupOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QUILLET_DLL_DIR
    GTEST_SKIP() << "the archiver library is not part of this build";
#else
    SetDllDirectoryA(QUILLET_DLL_DIR);
    ASSERT_TRUE(LoadArchiverLibrary());
#endif
    root_ = scratch_.dir();
    Settings.logEnabled = 1;
    SetTempFolder(root_ + "\\tmp\\");
    TheDriveBoxes().mainDrive = [] { return 'c'; };
    store_ = "C:\\ZEWOSTOR\\QuilletOutcome-" + std::to_string(GetCurrentProcessId());
    RemoveTreeForGood(store_);
    PutFile(root_ + "\\Data\\a.sav", "a");
    PutFile(root_ + "\\Data\\b.sav", "b");
    for (int i = 0; i < 2; ++i) {
      BakList& d = DefinitionCatalogue[i];
      d = BakList{};
      d.title = i == 0 ? "ある" : "ない";
      d.saveFolder = FileNamePart(store_) + (i == 0 ? "" : "N");
      d.archiverSwitch = "00a -r -x1";
      d.fileList = i == 0 ? "[" + root_ + "\\Data\\*.*]" : "[" + root_ + "\\Missing\\*.*]";
      d.contentFlags = kHasFileList;
      rowMap[i] = i;
    }
    definitionCount = 2;
  }
  void TearDown() override {
    RemoveTreeForGood(store_);
    RemoveTreeForGood(store_ + "N");
    TheDriveBoxes() = DriveBoxes{};
    SetGenerationsKept(0);
    definitionCount = 0;
  }
  std::vector<Text> Archives() { return ListArchives('c', DefinitionCatalogue[0]); }

  TestFolder scratch_{TestFolder::kEnter};
  BoxRecorder recorder_;
  std::string root_, store_;
};

TEST_F(BackupOutcomeTest, EachOutcomeIsToldAndOnlyASoundCompleteBackupThinsTheFolder) {
  EXPECT_EQ(RunBackup(-1).result, BackupResult::kNoDefinition);

  SetGenerationsKept(1);
  const BackupOutcome first = RunBackup(0);
  EXPECT_EQ(first.result, BackupResult::kSaved);
  ASSERT_EQ(Archives().size(), 1u);
  EXPECT_TRUE(SamePath(first.archive, store_ + "\\" + Archives()[0])) << first.archive;
  EXPECT_TRUE(first.reason.empty());

  // A file that cannot be read: the archive is made, but the backup is not complete,
  // so it is a failure and the earlier archive keeps its place.
  {
    Win32TableScope table;
    Sys().CopyFileA = CopyThenFail;
    // Copied, not given second names, so that the copy's failure is met.
    Sys().CreateHardLinkA = nullptr;
    copiesLeft = 1;
    const BackupOutcome partial = RunBackup(0);
    EXPECT_EQ(partial.result, BackupResult::kFailed);
    EXPECT_EQ(partial.reason.compare(0, std::string("コピー失敗 / ").size(), "コピー失敗 / "), 0) << partial.reason;
  }
  EXPECT_EQ(Archives().size(), 2u);
  EXPECT_NE(std::find(Archives().begin(), Archives().end(), FileNamePart(first.archive)), Archives().end());

  // A sound one: only it stays.
  const BackupOutcome third = RunBackup(0);
  EXPECT_EQ(third.result, BackupResult::kSaved);
  EXPECT_EQ(Archives(), std::vector<Text>{FileNamePart(third.archive)});

  // Nothing of the definition here: skipped, not failed.
  recorder_.boxes.clear();
  EXPECT_EQ(RunBackup(1).result, BackupResult::kNotInstalled);
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("ファイルが見つかりません")}) << "one click, as always";

  // Several at once: quiet on the way, every one in the summary.
  recorder_.boxes.clear();
  std::vector<BatchEntry> entries;
  {
    ErrorWatch quiet(true);
    entries = BackupEach({1, 0, 1});
  }
  EXPECT_TRUE(recorder_.boxes.empty());
  ASSERT_EQ(entries.size(), 2u) << "a definition named twice runs once";
  EXPECT_EQ(BatchSummary(entries), "保存しました（1）\n  ある\n\nインストールされていないため飛ばしました（1）\n  ない");
  EXPECT_FALSE(AnyFailed(entries));
}

}  // namespace
}  // namespace quillet
