#include "engine/restore.h"

#include <windows.h>

#include <map>
#include <vector>

#include "core/log.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/journal.h"
#include "engine/checked_removal.h"
#include "engine/progress.h"
#include "engine/reg_stage.h"
#include "engine/run_summary.h"
#include "engine/shown_names.h"
#include "engine/restore_plan.h"
#include "engine/safety_archive.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "paths/expand.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

const char kBeforeRestoreSuffix[] = "_復元前";

namespace {

const char kUnpackError[] = "展開のエラーでし";
// A required item of the definition has no place on this machine (its program is not
// installed here): nothing is put anywhere.
const char kNoPlaceHere[] = "この定義が指す場所がこの PC で見つからないため、復元しません";

// The folders that a definition's direct paths name on this machine.
bool DirectFolders(int32_t index, std::vector<Text>& folders) {
  const Text list = ExpandPathMacros(DefinitionCatalogue[index].fileList, index, "10", kStageOut,
                                     [](const Text&, const Text&, int32_t, bool) { return 0; });
  if (list == "-1") return false;
  for (const Text& path : DirectPaths(list)) {
    // A failed lookup's "0" names no place of this machine's.
    if (!IsFullPath(path)) return false;
    folders.push_back(FolderPart(path));
  }
  return true;
}

// Every entry must belong where this kind of archive keeps its files; anything else is
// refused before a byte is unpacked.
bool EntriesAreExpected(const Text& archive, bool direct, const std::vector<Text>& folders) {
  std::vector<Text> entries;
  if (!ListEntryPaths(archive, entries)) {
    WriteLogEntry(kUnpackError, kLogError, archive);
    return false;
  }
  for (const Text& stored : entries) {
    bool expected;
    if (direct) {
      const Text path = StoredToWindowsPath(stored);
      expected = EqualsIgnoringAsciiCase(stored, kCreatedListName) || RegEntryIsExpected(stored);
      for (const Text& folder : folders) expected = expected || (!path.empty() && PathWithin(path, folder));
      // The folders above the definition's own come along as entries of their own.
      for (const Text& folder : folders) expected = expected || (!path.empty() && PathWithin(folder, path));
    } else {
      expected = StagedEntryIsExpected(stored);
    }
    if (!expected) {
      WriteLogEntry(direct ? "この定義がこの PC で指す場所の外に戻すファイルがあるため、復元しません"
                           : "このバックアップには作業フォルダ ZEWO の外に出るファイルがあるため、復元しません",
                    kLogError, direct ? ShownDirectName(stored, nullptr) : stored);
      return false;
    }
  }
  return true;
}

// Deleting to the Recycle Bin: what an undo removes can still be had back.
bool Recycle(const Text& path) {
  Text from = path + '\0';
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();  // two zero bytes end the list
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  const int result = Sys().SHFileOperationA(&op);
  return result == 0 && !op.fAnyOperationsAborted && FileAttributes(path) == kNoAttributes;
}

bool Below(const Text& path, const Text& folder) {
  return path.size() > folder.size() && path[folder.size()] == '\\' &&
         EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder);
}

// A folder that is not there yet takes the unpacked folder whole, by one rename, when the
// plan puts everything that folder holds below it: the same files as a move of each,
// without a folder made and another removed for every one. The number of steps after
// `at` that went with it; 0 when it stays for those steps.
size_t MoveFolderWhole(const RestorePlan& plan, size_t at) {
  const RestoreStep& folder = plan.steps[at];
  if (!folder.complete) return 0;
  size_t end = at + 1;
  while (end < plan.steps.size() && Below(plan.steps[end].source, folder.source)) ++end;
  if (end - at - 1 != folder.descendants || FileAttributes(folder.target) != kNoAttributes) return 0;
  const Text parent = FolderPart(folder.target);
  if (!FolderExists(parent) && !ForceDirectories(parent)) return 0;
  if (!Sys().MoveFileExA(folder.source.c_str(), folder.target.c_str(), 0)) return 0;
  for (size_t i = at + 1; i < end; ++i) {
    const RestoreStep& step = plan.steps[i];
    if (step.kind != RestoreStep::kPut) continue;
    ++copyCount;
    copiedBytes += step.size;
    ProgressAdvance(step.target, step.size);
  }
  return end - at - 1;
}

// False when the user stopped it, after the file in hand.
bool CarryOut(const RestorePlan& plan) {
  std::map<Text, LinkDetector> detectors;
  for (size_t at = 0; at < plan.steps.size(); ++at) {
    const RestoreStep& step = plan.steps[at];
    if (CancelRequested()) return false;
    if (step.kind == RestoreStep::kRemove) {
      if (!Recycle(step.target)) WriteLogEntry("削除に失敗しました", kLogError, step.target);
      continue;
    }
    if (step.kind == RestoreStep::kFolder) {
      const size_t went = MoveFolderWhole(plan, at);
      if (went) {
        at += went;
        continue;
      }
    }
    const Text folder = step.kind == RestoreStep::kFolder ? step.target : FolderPart(step.target);
    uint32_t error = 0;
    if (!FolderExists(folder) && !ForceDirectories(folder, &error)) {
      WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(folder, "CreateDirectoryA", error));
      continue;
    }
    if (step.kind == RestoreStep::kFolder) continue;
    auto it = detectors.find(folder);
    if (it == detectors.end()) it = detectors.emplace(folder, LinkDetector(folder)).first;
    MoveFileIntoPlace(step.source, step.target, step.attributes, step.size, it->second);
  }
  return true;
}

// Stopped during the copy-back: some files are back, and the safety archive restores
// the state before. Said at once; the user asked for the stop.
void TellStoppedCopyBack(const Text& safetyArchive) {
  ReportCancelled(safetyArchive);
  ShowMessageBox(safetyArchive.empty()
                     ? Text("復元を途中で中止しました。戻したファイルの一部はすでに置き換わっています。")
                     : "復元を途中で中止しました。戻したファイルの一部はすでに置き換わっています。\r\n"
                       "復元前の状態は、このアーカイブを復元すると戻ります:\r\n" + safetyArchive,
                 "Quillet", kMbOk | kMbIconInformation);
}

void WipeUnpackArea(const Placed* placed = nullptr) {
  ProgressStep(kStepWiping);
  WipeArea(UnpackArea(), Filled::kByThisRun, placed);
}

// The folders a finished copy-back emptied: files went out of them one by one.
Placed EmptiedFolders(const RestorePlan& plan) {
  Placed emptied;
  for (const RestoreStep& step : plan.steps)
    if (step.kind == RestoreStep::kFolder && PathWithin(step.source, UnpackArea())) emptied.folders.push_back(step.source);
  return emptied;
}

void Restore(int32_t index, const SwitchParts& parts, const Text& folder, const Text& archive, const RunTimer& timer) {
  const BakList& definition = DefinitionCatalogue[index];
  const bool direct = parts.direct();
  std::vector<Text> folders;
  if (direct && !DirectFolders(index, folders)) {
    WriteLogEntry(kNoPlaceHere, kLogError, archive);
    return;
  }
  if (!EntriesAreExpected(archive, direct, folders)) return;

  // A fresh area of this program's own: nothing an archive holds lands anywhere else.
  WorkJournal journal;
  WipeArea(UnpackArea());
  if (!PrepareArea(UnpackArea())) return;
  const Text command = "x -y1 \"" + archive + "\" \"" + UnpackArea() + "\\\"";
  bool unpacked;
  {
    ArchiverProgress progress;
    const std::vector<StagedFolder> stagedFolders = direct ? std::vector<StagedFolder>() : StagedFoldersOf(index, parts.code);
    ProgressNames names(direct ? ShownDirectName : ShownStagedName, &stagedFolders);
    ProgressStep(kStepUnpacking);
    unpacked = RunArchiver(command, kUnpackError);
  }
  if (!unpacked || CancelRequested()) {
    WipeUnpackArea();
    return;
  }

  // A REG file that names anything but the definition's keys stops the whole restore.
  RegistryRestore registry;
  if (!registry.Load(definition, UnpackArea() + "\\ZEWO")) {
    WipeUnpackArea();
    return;
  }
  if (!direct && !(definition.contentFlags & kHasFileList) && registry.Empty()) {
    // Nothing is put back: the files wait unpacked for the user to take, and are told
    // of without a box to answer.
    WriteLogEntry("展開が成功したでし", kLogTrace, command);
    ProgressFinished("解凍に成功しました: " + definition.title + " / " + FileNamePart(archive) + " → " + UnpackArea() +
                     "\\ZEWO");
    return;
  }
  ProgressStep(kStepPlanning);
  // Every path resolves and every target is checked before anything is replaced.
  RestorePlan plan;
  if (direct) {
    plan = PlanDirectRestore(UnpackArea(), folders);
  } else {
    std::vector<RestoreItem> items;
    bool unplaced = false;
    const Text list = ExpandPathMacros(definition.fileList, index, parts.code, kStageOut,
                                       [&](const Text& name, const Text& path, int32_t, bool optional) {
                                         // A failed lookup's "0" names the current folder or drive.
                                         if (IsFullPath(path)) items.push_back({name, path, optional});
                                         else unplaced = unplaced || !optional;
                                         return 0;
                                       });
    if (list == "-1" || unplaced) {
      WriteLogEntry(kNoPlaceHere, kLogError, archive);
      WipeUnpackArea();
      return;
    }
    plan = PlanStagedRestore(UnpackArea(), items);
  }
  if (CancelRequested()) {
    // Stopped before anything was replaced: only the unpack area goes.
    WipeUnpackArea();
    ReportCancelled(archive);
    return;
  }
  Text safetyArchive;
  if (plan.ok) ProgressStep(kStepKeeping);
  bool restored = false, stopped = false;
  ProgressTally put;
  bool kept = plan.ok && KeepStateBeforeRestore(plan, registry, definition, direct, folder, journal, safetyArchive);
  if (kept) ProgressStep(kStepRestoring);
  if (kept && CancelRequested()) {
    // Nothing replaced yet: the safety archive of this run has nothing to undo.
    if (!safetyArchive.empty()) {
      if (SetAttributesOrReport(safetyArchive, FILE_ATTRIBUTE_NORMAL, "削除失敗"))
        DeleteFileOrReport(safetyArchive, "削除失敗");
    }
    kept = false;
  }
  if (kept) {
    journal.RestoreBegins(safetyArchive);
    restored = CarryOut(plan);
    stopped = !restored;
    put = StepTally();
    // The keys follow the files; a stop leaves them as they were.
    if (restored) registry.Apply();
    journal.RestoreEnded();
  }
  const Placed emptied = restored ? EmptiedFolders(plan) : Placed();
  WipeUnpackArea(restored ? &emptied : nullptr);
  if (stopped) TellStoppedCopyBack(safetyArchive);
  else if (!restored && CancelRequested()) ReportCancelled(archive);
  if (!restored) return;
  // Logged only now: an unpacked archive whose restore was then refused is no success.
  WriteLogEntry("展開が成功したでし", kLogTrace, command);
  Text summary = RunSummary("復元しました", definition.title, FileNamePart(archive), put.files, put.bytes, timer);
  if (!safetyArchive.empty()) summary += " / 復元前の状態: " + FileNamePart(safetyArchive);
  ProgressFinished(summary);
}

}  // namespace

void RestoreArchive(int32_t index, char drive, const Text& fileName) {
  if (index < 0 || index >= kCatalogueSlots) return;
  const BakList& definition = DefinitionCatalogue[index];
  if (!SaveFolderIsUsable(definition)) return;
  const SwitchParts parts = SplitSwitch(definition.archiverSwitch);
  const Text folder = ArchiveFolder(drive, definition);
  const Text archive = folder + "\\" + fileName;
  const RunTimer timer;
  // A damaged or cut archive is found before anything is unpacked or replaced.
  {
    ArchiverProgress progress;
    const std::vector<StagedFolder> stagedFolders =
        parts.direct() ? std::vector<StagedFolder>() : StagedFoldersOf(index, parts.code);
    ProgressNames names(parts.direct() ? ShownDirectName : ShownStagedName, &stagedFolders);
    ProgressStep(kStepTesting);
    if (!ArchiveIsSound(archive, kUnpackError)) return;
  }
  if (CancelRequested()) {
    ReportCancelled(archive);
    return;
  }
  Restore(index, parts, folder, archive, timer);
}

bool DeleteArchive(int32_t index, char drive, const Text& fileName) {
  if (!SaveFolderIsUsable(DefinitionCatalogue[index])) return false;
  const Text path = ArchiveFolder(drive, DefinitionCatalogue[index]) + "\\" + fileName;
  // To the Recycle Bin: deleted at once, as asked, but undoable. Only an archive file
  // goes, never a folder that happens to carry an archive's name.
  if (FileExists(path) && !IsLinkEntry(path) && Recycle(path)) return true;
  WriteLogEntry("削除に失敗しました", kLogError, path);
  return false;
}

}  // namespace quillet
