#include "engine/restore.h"

#include <windows.h>

#include <vector>

#include "core/log.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/archive_name.h"
#include "engine/backup.h"
#include "engine/progress.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "paths/expand.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/syscalls.h"

namespace quillet {

const char kBeforeRestoreSuffix[] = "_復元前";

namespace {

const char kUnpackError[] = "展開のエラーでし";

struct Item {
  Text stagingName, expandedPath;
  bool optional;
};

// Packs what the copy-back of `items` would replace into a staged archive beside the
// restored one, so that the restore can be undone from the archive list. True when
// there was nothing to keep or the safety archive is sound.
bool KeepStateBeforeRestore(const std::vector<Item>& items, const SwitchParts& parts, const Text& folder) {
  WipeArea(SafetyArea());
  if (!PrepareArea(SafetyArea())) return false;
  copyCount = 0;
  for (const Item& item : items) {
    const Text keep = SafetyArea() + StagingFolderOf(item.stagingName).substr(StagingArea().size());
    CopyCounterparts(StagingFolderOf(item.stagingName), FolderPart(item.expandedPath), keep);
  }
  bool kept = true;
  if (copyCount > 0) {
    const ClockTime now = BackupClock();
    const Text name = FreeArchiveName(
        folder, ArchiveName(ClockDateText(now), ClockTimeText(now), false) + kBeforeRestoreSuffix, {".LZH"});
    const Text path = folder + "\\" + name;
    const Text command = parts.rest + path + " \"" + SafetyBase() + "\" ZEWO\\*.*";
    WriteLogEntry("圧縮ログ", kLogTrace, command);
    kept = !name.empty() && RunArchiver(command, "圧縮のエラーでし") && ArchiveIsSound(path + ".LZH", "圧縮のエラーでし");
    if (!kept) {
      if (!name.empty() && FileExists(path + ".LZH")) Sys().DeleteFileA((path + ".LZH").c_str());
      WriteLogEntry("復元前の状態を保存できないため、復元を中止しました", kLogError, folder);
    }
  }
  WipeArea(SafetyArea());
  Sys().RemoveDirectoryA(SafetyBase().c_str());
  return kept;
}

void RestoreStaged(int32_t index, const SwitchParts& parts, const Text& folder, const Text& archive) {
  const BakList& definition = DefinitionCatalogue[index];
  StageFiles(" ", " ", kStageWipe);
  if (!PrepareStagingArea()) return;
  const Text command = "x -y1 " + archive + " \"" + WorkingTempFolder() + "\"";
  bool unpacked;
  {
    ArchiverProgress progress;
    ProgressStep(kStepUnpacking);
    unpacked = RunArchiver(command, kUnpackError);
  }
  if (!unpacked) {
    StageFiles(" ", " ", kStageWipe);
    return;
  }
  WriteLogEntry("展開が成功したでし", kLogTrace, command);

  if (!(definition.contentFlags & kHasFileList)) {
    ShowMessageBox("解凍に成功しました", "MSG", kMbOk | kMbIconInformation);
    return;
  }
  // Every path resolves first; nothing is copied back before the safety archive stands.
  std::vector<Item> items;
  ExpandPathMacros(definition.fileList, index, parts.code, kStageOut,
                   [&items](const Text& name, const Text& path, int32_t, bool optional) {
                     items.push_back({name, path, optional});
                     return 0;
                   });
  ProgressStep(kStepKeeping);
  if (KeepStateBeforeRestore(items, parts, folder)) {
    ProgressStep(kStepRestoring);
    for (const Item& item : items) {
      int32_t staged = StageFiles(item.stagingName, item.expandedPath, kStageOut);
      if (staged == kStagingRefused) break;
      if (staged == -1 && !item.optional) {
        WriteLogEntry("ファイルが見つかりません", kLogError, "インストールされていないようです");
        break;
      }
    }
  }
  StageFiles(" ", " ", kStageWipe);
}

// "C\G\save\a.sav" -> "C:\G\save\a.sav"; "UNC\srv\share\x" -> "\\srv\share\x".
Text StoredToWindowsPath(const Text& stored) {
  if (stored.size() >= 2 && stored[1] == '\\' && ((stored[0] | 0x20) >= 'a' && (stored[0] | 0x20) <= 'z'))
    return stored.substr(0, 1) + ":" + stored.substr(1);
  if (stored.compare(0, 4, "UNC\\") == 0) return "\\\\" + stored.substr(4);
  return Text();
}

// The folders that a definition's direct paths name on this machine.
bool DirectFolders(int32_t index, std::vector<Text>& folders) {
  const Text list = ExpandPathMacros(DefinitionCatalogue[index].fileList, index, "10", kStageOut,
                                     [](const Text&, const Text&, int32_t, bool) { return 0; });
  if (list == "-1") return false;
  for (size_t open = FindChar(list, '"'); open != Text::npos;) {
    size_t close = FindChar(list, '"', open + 1);
    if (close == Text::npos) break;
    Text folder = FolderPart(list.substr(open + 1, close - open - 1));
    if (!folder.empty()) folders.push_back(folder);
    open = FindChar(list, '"', close + 1);
  }
  return true;
}

void RestoreDirect(int32_t index, const Text& archive) {
  const char kRefused[] = "この定義がこの PC で指す場所の外に戻すファイルがあるため、復元しません";
  std::vector<Text> folders, entries;
  if (!DirectFolders(index, folders) || !ListEntryPaths(archive, entries)) {
    WriteLogEntry(kRefused, kLogError, archive);
    return;
  }
  for (const Text& stored : entries) {
    const Text path = StoredToWindowsPath(stored);
    bool inside = false;
    for (const Text& folder : folders) inside = inside || (!path.empty() && PathWithin(path, folder));
    if (!inside) {
      WriteLogEntry(kRefused, kLogError, stored);
      return;
    }
  }
  const Text command = "x -y1 " + archive;
  ArchiverProgress progress;
  ProgressStep(kStepUnpacking);
  if (RunArchiver(command, kUnpackError)) WriteLogEntry("展開が成功したでし", kLogTrace, command);
}

}  // namespace

void RestoreArchive(int32_t index, char drive, const Text& fileName) {
  if (index < 0 || index >= kCatalogueSlots) return;
  const BakList& definition = DefinitionCatalogue[index];
  const SwitchParts parts = SplitSwitch(definition.archiverSwitch);
  const Text folder = ArchiveFolder(drive, definition);
  const Text archive = folder + "\\" + fileName;
  // A damaged archive is found before anything is unpacked or replaced.
  {
    ArchiverProgress progress;
    ProgressStep(kStepTesting);
    if (!ArchiveIsSound(archive, kUnpackError)) return;
  }
  if (parts.direct())
    RestoreDirect(index, archive);
  else
    RestoreStaged(index, parts, folder, archive);
}

bool DeleteArchive(int32_t index, char drive, const Text& fileName) {
  const Text path = ArchiveFolder(drive, DefinitionCatalogue[index]) + "\\" + fileName;
  // To the Recycle Bin: deleted at once, as asked, but undoable.
  Text from = path + '\0';
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();  // two zero bytes end the list
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  int result = Sys().SHFileOperationA(&op);
  if (result == 0 && !op.fAnyOperationsAborted && FileAttributes(path) == kNoAttributes) return true;
  WriteLogEntry("削除に失敗しました", kLogError, path);
  return false;
}

}  // namespace quillet
