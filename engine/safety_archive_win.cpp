#include "engine/safety_archive.h"

#include <windows.h>

#include <map>

#include "archiver/archiver.h"
#include "core/log.h"
#include "core/settings.h"
#include "engine/archive_name.h"
#include "engine/backup.h"
#include "engine/checked_removal.h"
#include "engine/failure_reason.h"
#include "engine/journal.h"
#include "engine/progress.h"
#include "engine/reg_stage.h"
#include "engine/restore.h"
#include "engine/staging.h"
#include "engine/tree.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

namespace {

const char kPackError[] = "圧縮のエラーでし";
const char kNotKept[] = "復元前の状態を保存できないため、復元を中止しました";

// Lays out in the safety area what the archive keeps: the files as they are now, under
// their stored paths, and the list of files the restore creates.
bool FillSafetyArea(const RestorePlan& plan, const RegistryRestore& registry, bool& anything, Placed& placed) {
  Text created;
  anything = false;
  copyCount = 0;
  std::map<Text, LinkDetector> folders;  // each folder of the area is made and judged once
  for (const RestoreStep& step : plan.steps) {
    if (CancelRequested()) return false;
    if (step.kind == RestoreStep::kFolder) continue;
    if (!step.exists) {
      created += step.stored + "\r\n";
      continue;
    }
    const Text keep = SafetyArea() + "\\" + step.stored;
    const Text folder = FolderPart(keep);
    auto it = folders.find(folder);
    if (it == folders.end()) {
      uint32_t error = 0;
      if (!FolderExists(folder) && !ForceDirectories(folder, &error)) {
        WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(folder, "CreateDirectoryA", error));
        return false;
      }
      it = folders.emplace(folder, LinkDetector(folder)).first;
      placed.folders.push_back(folder);
    }
    if (!PlaceFile(step.target, keep, step.targetAttributes, 0, Placing::kLinkWherePossible, it->second)) return false;
    placed.files.push_back(keep);
    anything = true;
  }
  const int keys = registry.KeepPresentState(SafetyArea() + "\\ZEWO");
  if (keys < 0) return false;
  anything = anything || keys > 0;
  // Written even when empty: it also tells a safety archive from a backup, which must
  // hold every item of its definition.
  if (anything || !created.empty()) {
    uint32_t error = 0;
    const Text list = SafetyArea() + "\\" + kCreatedListName;
    FileHandle file = OpenFile(list, OpenMode::kCreate, &error);
    if (!file || !WriteAll(file, created.data(), created.size(), &error) || !file.Close()) {
      WriteLogEntry("コピー失敗", kLogError, CallFailed(list, "WriteFile", error ? error : GetLastError()));
      return false;
    }
    anything = true;
  }
  return true;
}

// Why the last PackInto failed, for the report when no place took the archive.
struct PackFailure {
  int32_t result = 0;
  Text report;
  char drive = 0;
};

// Packs the safety area into folder; reports nothing (the caller tries another place).
bool PackInto(const Text& folder, bool direct, WorkJournal& journal, Text& path, PackFailure& failure) {
  failure = PackFailure();
  failure.drive = folder.size() >= 2 && folder[1] == ':' ? folder[0] : 0;
  uint32_t error = 0;
  if (!FolderExists(folder) && !ForceDirectories(folder, &error)) return false;
  const ClockTime now = BackupClock();
  const Text name = FreeArchiveName(folder, ArchiveName(ClockDateText(now), ClockTimeText(now), direct) +
                                                kBeforeRestoreSuffix, {".LZH", ".exe"});
  if (name.empty()) return false;
  const Text base = folder + "\\" + name;
  char report[kArchiverReportSize] = "";
  journal.PackingInto(folder);
  journal.NewArchive(base + (direct ? ".exe" : ".LZH"));
  if (direct) journal.Intermediate(base + ".LZH");
  const Text command = "a -r1 -x1 \"" + base + "\" \"" + SafetyArea() + "\\\" *.*";
  WriteLogEntry("圧縮ログ", kLogTrace, command);
  int32_t result = ArchiverCommand(nullptr, command, report, sizeof report);
  if (result == 0 && direct) {
    result = ArchiverCommand(nullptr, "s -x1 \"" + base + "\" \"" + folder + "\\\"", report, sizeof report);
    if (FileExists(base + ".LZH")) DeleteFileOrReport(base + ".LZH", "削除失敗");
  }
  path = base + (direct ? ".exe" : ".LZH");
  if (result == 0) result = ArchiverCommand(nullptr, "t \"" + path + "\"", report, sizeof report);
  if (result == 0) return true;
  failure.result = result;
  failure.report = report;
  WriteLogEntry(kPackError, kLogTrace, HexText(result) + " " + path);
  if (FileExists(path)) DeleteFileOrReport(path, "壊れたアーカイブを削除できませんでした。手で削除してください");
  return false;
}

// A kept file's stored name as the user knows it: the place it is kept from.
Text ShownKeptName(const Text& stored, const void* context) {
  const auto* targets = static_cast<const std::map<Text, Text>*>(context);
  const auto it = targets->find(stored);
  if (it != targets->end()) return it->second;
  return EqualsIgnoringAsciiCase(stored, kCreatedListName) ? Text("（復元で新しく作られるファイルの一覧）") : stored;
}

}  // namespace

bool KeepStateBeforeRestore(const RestorePlan& plan, const RegistryRestore& registry, const BakList& definition,
                            bool direct, const Text& archiveFolder, WorkJournal& journal, Text& safetyArchive) {
  safetyArchive.clear();
  WipeArea(SafetyArea());
  if (!PrepareArea(SafetyArea())) return false;
  bool anything = false;
  Placed placed;
  bool kept = FillSafetyArea(plan, registry, anything, placed);
  PackFailure failure;
  if (kept && anything && !CancelRequested()) {
    ArchiverProgress progress;
    std::map<Text, Text> targets;
    for (const RestoreStep& step : plan.steps) targets[step.stored] = step.target;
    ProgressNames names(ShownKeptName, &targets);
    kept = PackInto(archiveFolder, direct, journal, safetyArchive, failure);
    if (!kept && !CancelRequested()) {
      // A store that cannot be written (a CD-R, a read-only share): the store on the
      // drive of the temporary folder, which this program writes anyway.
      const Text fallback = WorkingTempFolder().substr(0, 2) + "\\ZEWOSTOR\\" + definition.saveFolder;
      if (WorkingTempFolder().size() >= 2 && WorkingTempFolder()[1] == ':' && !SamePath(fallback, archiveFolder)) {
        kept = PackInto(fallback, direct, journal, safetyArchive, failure);
        if (kept)
          ShowMessageBox("バックアップ先に書き込めないため、復元前の状態を次の場所に保存しました。\r\n" + safetyArchive,
                         "MSG", kMbOk | kMbIconInformation);
      }
    }
  }
  if (CancelRequested()) {
    // Stopped as asked: nothing was replaced, and no half-made safety archive stays.
    if (kept && !safetyArchive.empty() && FileExists(safetyArchive)) DeleteFileOrReport(safetyArchive, "削除失敗");
    safetyArchive.clear();
    kept = false;
  } else if (!kept) {
    safetyArchive.clear();
    const Text reason = failure.result ? FailureReason(failure.result, ReportedWindowsError(failure.report), failure.drive)
                                       : Text();
    WriteLogEntry(reason.empty() ? Text(kNotKept) : Text(kNotKept) + "\r\n" + reason, kLogError, archiveFolder);
  }
  ProgressStep(kStepWiping);
  WipeArea(SafetyArea(), Filled::kByThisRun, &placed);
  return kept;
}

}  // namespace quillet
