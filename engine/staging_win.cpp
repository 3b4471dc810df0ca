#include "engine/staging.h"

#include <windows.h>

#include <map>

#include "core/log.h"
#include "core/settings.h"
#include "engine/checked_removal.h"
#include "engine/tree.h"
#include "paths/expand.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

namespace {

// Beside the staging area, never inside it (it would be packed). Only a staging area
// with this mark is ever wiped: a ZEWO folder that someone else keeps under the
// temporary folder, or in a working folder, is none of ours.
Text MarkPath(const Text& area) { return area + ".QUILLET"; }

const char kMarkText[] =
    "Quillet のバックアップ作業フォルダ ZEWO の目印です。Quillet は ZEWO を空にするとき、この目印を確かめます。\r\n";

bool MadeByUs(const Text& area) { return FileExists(MarkPath(area)); }

// While this program works in an area it holds the area's mark open for itself alone,
// so that a second Quillet started meanwhile neither wipes nor shares it.
std::map<Text, FileHandle>& HeldMarks() {
  static std::map<Text, FileHandle> held;
  return held;
}

bool HeldElsewhere(const Text& area) {
  if (HeldMarks().count(area)) return false;
  FileHandle probe(Sys().CreateFileA(MarkPath(area).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

bool Hold(const Text& area) {
  if (HeldMarks().count(area)) return true;
  if (HeldElsewhere(area)) {
    WriteLogEntry("別の Quillet がバックアップ作業フォルダを使っています。その作業が終わってからやり直してください",
                  kLogError, area);
    return false;
  }
  FileHandle mark(Sys().CreateFileA(MarkPath(area).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (mark) HeldMarks()[area] = std::move(mark);
  return true;
}

void ReportForeignArea(const Text& area) {
  WriteLogEntry("作業フォルダ ZEWO は Quillet が作ったものではないため使えません。中身を確かめて移すか消してください",
                kLogError, area);
}

}  // namespace

Text StagingArea() { return WorkingTempFolder() + "ZEWO"; }

Text UnpackArea() { return WorkingTempFolder() + "ZEWOUNPK"; }
Text SafetyArea() { return WorkingTempFolder() + "ZEWOSAFE"; }
Text OldSafetyArea() { return SafetyArea() + "\\ZEWO"; }

Text StagingSubfolderOf(const Text& stagingName) {
  // A drive's colon (the NNLC:\... of a complete path) cannot stand in a folder name.
  Text folder;
  for (char c : FolderPart(stagingName))
    if (c != ':') folder += c;
  return folder;
}

Text StagingFolderOf(const Text& stagingName) {
  const Text folder = StagingSubfolderOf(stagingName);
  return folder.empty() ? StagingArea() : StagingArea() + "\\" + folder;
}

bool StagingNameIsConfined(const Text& stagingName) {
  return IsConfinedRelativePath(StagingSubfolderOf(stagingName));
}

bool PrepareStagingArea() { return PrepareArea(StagingArea()); }

bool StagingAreaInUseElsewhere() { return HeldElsewhere(StagingArea()); }

bool AreaIsEmpty(const Text& area) {
  for (DirectorySearch entry(area + "\\*.*", kSearchAll); entry.Found(); entry.Next())
    if (!entry.IsDotEntry()) return false;
  return true;
}

// Emptying a linked area would empty the folder it leads to, which is someone else's.
bool RefuseLinkedArea(const Text& area) {
  if (!IsLinkEntry(area)) return false;
  WriteLogEntry("作業フォルダがリンクになっているため、使わず、消しもしません。中身を確かめて移すか消してください",
                kLogError, area);
  return true;
}

bool WipeArea(const Text& area, Filled filled, const Placed* placed) {
  if (!MadeByUs(area) || HeldElsewhere(area)) return false;
  bool hadContent = false;
  if (FolderExists(area)) {
    if (RefuseLinkedArea(area)) return false;
    hadContent = !AreaIsEmpty(area);
    if (placed) RemovePlaced(area, *placed);
    DeleteTree(area, filled);
    RemoveFolderUnlessLink(area);
  }
  HeldMarks().erase(area);
  if (FileAttributes(area) == kNoAttributes) DeleteFileOrReport(MarkPath(area), "削除失敗");
  return hadContent;
}

bool PrepareArea(const Text& area) {
  const uint32_t attributes = FileAttributes(area);
  if (attributes != kNoAttributes) {
    if (RefuseLinkedArea(area)) return false;
    if ((attributes & kAttrDirectory) && MadeByUs(area)) return Hold(area);
    ReportForeignArea(area);
    return false;
  }
  uint32_t error = 0;
  const Text parent = FolderPart(area);
  if (!parent.empty() && !ForceDirectories(parent, &error)) {
    WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(parent, "CreateDirectoryA", error));
    return false;
  }
  // The mark goes first: a staging area of ours never stands without it.
  FileHandle mark = OpenFile(MarkPath(area), OpenMode::kCreate, &error);
  if (!mark || !WriteAll(mark, kMarkText, sizeof kMarkText - 1, &error) || !mark.Close()) {
    if (!error) error = GetLastError();
    mark.Close();
    WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(MarkPath(area), "WriteFile", error));
    if (FileAttributes(MarkPath(area)) != kNoAttributes) DeleteFileOrReport(MarkPath(area), "削除失敗");
    return false;
  }
  if (!ForceDirectories(area, &error)) {
    WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(area, "CreateDirectoryA", error));
    DeleteFileOrReport(MarkPath(area), "削除失敗");
    return false;
  }
  return Hold(area);
}

int32_t StageItem(const Text& stagingName, const Text& expandedPath, int32_t mode, bool /*optional*/) {
  return StageFiles(stagingName, expandedPath, mode);
}

int32_t StageFiles(const Text& stagingName, const Text& expandedPath, int32_t mode, Placing placing, Placed* placed) {
  if (mode == kStageWipe) {
    WipeArea(StagingArea());
    return 0;
  }
  if ((mode == kStageIn || mode == kStageOut) && !StagingNameIsConfined(stagingName)) {
    WriteLogEntry("定義の項目がバックアップ作業フォルダの外を指しているため、使えません", kLogError, stagingName);
    return kStagingRefused;
  }
  if (mode == kStageIn) {
    if (!PrepareStagingArea()) return kStagingRefused;
    copyCount = 0;
    CopyTree(FolderPart(expandedPath), StagingFolderOf(stagingName), FileNamePart(stagingName), StagingArea(), placing,
             placed);
    return copyCount != 0 ? 0 : -1;
  }
  if (mode == kStageOut) {
    if (FileAttributes(StagingArea()) == kNoAttributes) return -1;
    if (!MadeByUs(StagingArea())) {
      ReportForeignArea(StagingArea());
      return kStagingRefused;
    }
    copyCount = 0;
    CopyTree(StagingFolderOf(stagingName), FolderPart(expandedPath), "*.*");
    return copyCount != 0 ? 0 : -1;
  }
  return 0;
}

}  // namespace quillet
