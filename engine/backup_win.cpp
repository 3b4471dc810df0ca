#include "engine/backup.h"
#include "engine/backup_trace.h"

#include <windows.h>

#include <algorithm>

#include "archiver/archiver.h"
#include "core/log.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/archive_name.h"
#include "engine/checked_removal.h"
#include "engine/failure_reason.h"
#include "engine/journal.h"
#include "engine/progress.h"
#include "engine/reg_stage.h"
#include "engine/run_summary.h"
#include "engine/shown_names.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "paths/expand.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

ClockTime (*BackupClock)() = Now;

namespace {

const char kPackError[] = "圧縮のエラーでし";

// A file made under a name that was free before the call: never an earlier archive. A
// broken archive that cannot go is named, so that the user does not take it for a backup.
void RemoveNewFile(const Text& path) {
  const char kCannotRemove[] = "壊れたアーカイブを削除できませんでした。手で削除してください";
  if (FileExists(path) && SetAttributesOrReport(path, FILE_ATTRIBUTE_NORMAL, kCannotRemove))
    DeleteFileOrReport(path, kCannotRemove);
}

// A store folder that cannot be made stops the backup, said as a packing failure with
// its reason: the drive is absent, write-protected, or a file stands in the way.
bool CreateOneLevel(const Text& folder) {
  if (FolderExists(folder) || Sys().CreateDirectoryA(folder.c_str(), nullptr)) return true;
  const uint32_t error = GetLastError();
  const uint32_t shown = (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) ? ERROR_PATH_NOT_FOUND : error;
  const Text reason = FailureReason(kCannotWriteResult, shown, folder.empty() ? 0 : folder[0]);
  WriteLogEntry(reason.empty() ? Text(kPackError) : Text(kPackError) + "\r\n" + reason, kLogError,
                CallFailed(folder, "CreateDirectoryA", error));
  return false;
}

// The staging area starts empty, so that nothing of an earlier run rides along.
bool EmptyStagingArea() {
  StageFiles(" ", " ", kStageWipe);
  if (!PrepareStagingArea()) return false;
  if (AreaIsEmpty(StagingArea())) return true;
  WriteLogEntry("作業フォルダ ZEWO を空にできません。中身を確かめて移すか消してください", kLogError, StagingArea());
  return false;
}

// A stop the user asked for: nothing new stays, the staging area is empty again.
void StopBackup(const Text& archivePath, bool direct) {
  RemoveNewFile(archivePath + ".LZH");
  if (direct) RemoveNewFile(archivePath + ".exe");
  if (!direct) {
    ProgressStep(kStepWiping);
    WipeArea(StagingArea(), Filled::kByThisRun);
  }
  ReportCancelled(archivePath);
}

}  // namespace

void BackUpSlot(int32_t index, BackupTrace& trace) {
  const BakList& definition = DefinitionCatalogue[index];
  const RunTimer timer;
  if (!SaveFolderIsUsable(definition)) return;
  const SwitchParts parts = SplitSwitch(definition.archiverSwitch);
  const bool direct = parts.direct();

  const Text root = Text(1, BackupDrive()) + ":\\ZEWOSTOR";
  const Text folder = root + "\\" + definition.saveFolder;
  if (!CreateOneLevel(root) || !CreateOneLevel(folder)) return;

  const ClockTime now = BackupClock();
  const Text name = direct ? FreeArchiveName(folder, ArchiveName(ClockDateText(now), ClockTimeText(now), true),
                                             {".LZH", ".exe"})
                           : FreeArchiveName(folder, ArchiveName(ClockDateText(now), ClockTimeText(now), false),
                                             {".LZH"});
  if (name.empty()) {
    WriteLogEntry("バックアップ失敗", kLogError, "同じ時刻のアーカイブが多すぎます " + folder);
    return;
  }
  const Text archivePath = folder + "\\" + name;
  // What a kill from here on would leave is named, for the next start to remove.
  WorkJournal journal;
  journal.PackingInto(folder);
  journal.NewArchive(archivePath + (direct ? ".exe" : ".LZH"));
  if (direct) journal.Intermediate(archivePath + ".LZH");
  ProgressTally packed;

  const bool hasFiles = (definition.contentFlags & kHasFileList) != 0;
  const bool hasKeys = !definition.registryKeys.empty();
  // The REG files of the keys go through the staging area in either mode.
  const bool staging = !direct || hasKeys;
  if (hasFiles || hasKeys) {
    if (staging && !EmptyStagingArea()) return;
    copiedBytes = 0;
    if (!direct) ProgressStep(kStepCopying);
    std::vector<StagedFolder> stagedFolders;
    Placed staged;
    auto stage = [&stagedFolders, &staged](const Text& name, const Text& path, int32_t mode, bool) {
      // A failed lookup's "0" (or an empty value) names the current folder or drive's
      // root, never the program's place: nothing is found there.
      if (!IsFullPath(path)) return -1;
      stagedFolders.push_back({StagingSubfolderOf(name), AsUserPath(FolderPart(path))});
      const int32_t result = StageFiles(name, path, mode, Placing::kLinkWherePossible, &staged);
      // Stopped: an item cut short is no missing item.
      return CancelRequested() ? 0 : result;
    };
    Text list = hasFiles ? ExpandPathMacros(definition.fileList, index, parts.code, kStageIn, stage)
                         : direct ? Text() : StagingAreaArgument(WorkingTempFolder());
    if (CancelRequested()) {
      StopBackup(archivePath, direct);
      return;
    }
    if (direct && hasFiles && list != "-1") {
      const std::vector<Text> paths = DirectPaths(list);
      if (!std::all_of(paths.begin(), paths.end(), IsFullPath)) {
        WriteLogEntry(kNothingFound, kLogError, "インストールされていないようです");
        list = "-1";
      }
    }
    if (list == "-1" || (hasKeys && !StageRegistryKeys(definition, StagingArea(), hasFiles))) {
      WriteLogEntry("バックアップ失敗", kLogTrace, "インストールされていません");
      trace.notInstalled = true;
      // What was copied so far must not ride along in the next backup.
      if (staging) StageFiles(" ", " ", kStageWipe);
      return;
    }
    // A direct program carries them as ZEWO\REG\NN.REG beside the stored paths; its own
    // restore leaves them to Quillet's.
    if (direct && FolderExists(RegFolderOf(StagingArea())))
      list = " \"" + WorkingTempFolder() + "\"" + list + " ZEWO\\REG\\*.*";
    const Text command = parts.rest + archivePath + " " + list;
    WriteLogEntry("圧縮ログ", kLogTrace, command);
    bool sound;
    {
      ArchiverProgress progress;
      ProgressNames names(direct ? ShownDirectName : ShownStagedName, &stagedFolders);
      ProgressStep(kStepPacking, direct ? 0 : copiedBytes);
      sound = RunArchiver(command, kPackError);
      packed = StepTally();
      // Reported done only when every entry of the new archive decodes.
      ProgressStep(kStepTesting, direct ? 0 : copiedBytes);
      if (sound && !direct && !ArchiveIsSound(archivePath + ".LZH", kPackError)) sound = false;
    }
    if (CancelRequested()) {
      StopBackup(archivePath, direct);
      return;
    }
    if (!sound) RemoveNewFile(archivePath + ".LZH");
    if (sound && !direct) trace.made = archivePath + ".LZH";
    if (staging) {
      ProgressStep(kStepWiping);
      WipeArea(StagingArea(), Filled::kByThisRun, &staged);
    }
    if (!sound) return;
  }

  if (direct) {
    const Text convert = "s -x1 " + archivePath + " " + folder + "\\";
    if (!RunArchiver(convert, kPackError)) {
      RemoveNewFile(archivePath + ".LZH");
      return;
    }
    {
      ArchiverProgress progress;
      ProgressNames names(ShownDirectName, nullptr);
      ProgressStep(kStepTesting);
      if (!ArchiveIsSound(archivePath + ".exe", kPackError)) {
        if (CancelRequested()) {
          StopBackup(archivePath, direct);
          return;
        }
        RemoveNewFile(archivePath + ".exe");
        RemoveNewFile(archivePath + ".LZH");
        return;
      }
    }
    // The program holds everything; the intermediate archive left behind would list as a second backup.
    DeleteFileOrReport(archivePath + ".LZH", "削除失敗");
    trace.made = archivePath + ".exe";
  }
  if (hasFiles || hasKeys)
    ProgressFinished(RunSummary("バックアップしました", definition.title, name + (direct ? ".exe" : ".LZH"),
                                packed.files, packed.bytes, timer));
}

}  // namespace quillet
