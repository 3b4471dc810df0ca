#include "engine/preview.h"

#include <windows.h>

#include "definitions/bak_list.h"
#include "engine/archive_name.h"
#include "engine/backup.h"
#include "engine/reg_key.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "paths/expand.h"
#include "paths/registry.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/syscalls.h"

namespace quillet {

namespace {

const char kNotInstalled[] = "インストールされていません（レジストリキーがありません）";
const char kNoValue[] = "レジストリの値がありません";
const char kBadRoot[] = "ルートキーの設定が間違っています";
const char kNoIniValue[] = "INI の値がありません";
const char kNoPlace[] = "この PC では場所が決まりません";

}  // namespace

PathLookups QuietLookups(Text& problem) {
  auto note = [&problem](RegistryRead read) {
    if (read == RegistryRead::kNoKey) problem = kNotInstalled;
    if (read == RegistryRead::kNoValue) problem = kNoValue;
    if (read == RegistryRead::kBadRoot) problem = kBadRoot;
    if (read == RegistryRead::kNotShiftJis) problem = kValueNotShiftJis;
  };
  PathLookups quiet;
  quiet.systemFolder = [note](int32_t code) {
    Text value;
    RegistryRead read = LookUpSystemFolder(code, &value);
    note(read);
    return read == RegistryRead::kFound ? value : Text("0");
  };
  quiet.registryValue = [note](const Text& keyPath, const Text& valueName) {
    Text value;
    RegistryRead read = LookUpRegistryValue(keyPath, valueName, &value);
    note(read);
    return read == RegistryRead::kFound ? value : Text("0");
  };
  quiet.iniValue = [&problem](const Text& file, const Text& section, const Text& key, const Text& fallback) {
    // A value no file holds tells a missing key from one that holds the fallback.
    const Text missing = "\x01missing\x01";
    Text value = TIniFile(file).ReadString(section, key, missing);
    if (value != missing) return value;
    problem = kNoIniValue;
    return fallback;
  };
  return quiet;
}

namespace {

// What CopyTree would copy: matching files of every visible level, links left out.
void Count(const Text& folder, const Text& mask, const Text& leaveOut, PreviewItem& item) {
  LinkDetector links(folder);
  for (DirectorySearch entry(folder + "\\" + mask, kSearchAll); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry() || entry.IsFolder() || links.IsLink(entry.Name(), entry.Attributes())) continue;
    ++item.files;
    item.bytes += entry.Size();
  }
  for (DirectorySearch entry(folder + "\\*.*", kSearchFoldersAndFiles); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry() || !entry.IsFolder() || links.IsLink(entry.Name(), entry.Attributes())) continue;
    const Text sub = folder + "\\" + entry.Name();
    if (!PathWithin(sub, leaveOut)) Count(sub, mask, leaveOut, item);
  }
}

// The text of a list that no item takes: a backup never sees it.
Text LeftOut(const Text& fileList, const std::vector<Text>& items) {
  Text rest = fileList;
  for (const Text& item : items) {
    const size_t at = rest.find(item);
    if (at != Text::npos) rest.erase(at, item.size());
  }
  const size_t first = rest.find_first_not_of(" \t\r\n");
  if (first == Text::npos) return Text();
  return rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Preview PreviewDefinition(int32_t index, char drive) {
  Preview preview;
  const BakList& definition = DefinitionCatalogue[index];
  const SwitchParts parts = SplitSwitch(definition.archiverSwitch);
  const std::vector<Text> written = PathItems(definition.fileList);

  Text problem;
  const PathLookups quiet = QuietLookups(problem);
  size_t next = 0;
  if (definition.contentFlags & kHasFileList) {
    Text result = ExpandPathMacros(
        definition.fileList, index, "00", kStageIn,
        [&](const Text& stagingName, const Text& path, int32_t, bool) {
          PreviewItem item;
          item.written = next < written.size() ? written[next] : Text();
          ++next;
          item.expanded = path;
          item.problem = problem;
          problem.clear();
          // A failed lookup's "0" is no place here; a backup finds nothing for it.
          if (!IsFullPath(path) && item.problem.empty()) item.problem = kNoPlace;
          const Text folder = FolderPart(path);
          item.exists = IsFullPath(path) && FolderExists(folder);
          // The mask the backup copies with: the staging name's, never the value's own
          // last part (a registry value naming a file).
          if (item.exists) Count(folder, FileNamePart(stagingName), StagingArea(), item);
          preview.files += item.files;
          preview.bytes += item.bytes;
          preview.items.push_back(item);
          return 0;
        },
        quiet);
    if (result == "-1") {
      preview.stoppedBy = (next < written.size() ? written[next] : Text()) + " " +
                          (problem.empty() ? Text("の値が -1 です") : problem);
    }
  }

  for (const Text& keyPath : definition.registryKeys) {
    PreviewKey key;
    key.path = keyPath;
    const KeyRead read = CountKey(keyPath, &key.values, &key.subkeys);
    key.found = read == KeyRead::kFound;
    key.badPath = read == KeyRead::kBadPath;
    preview.keys.push_back(key);
  }

  if (definition.contentFlags & kHasFileList) preview.leftOut = LeftOut(definition.fileList, written);
  preview.archiveFolder = ArchiveFolder(drive, definition);
  const ClockTime now = BackupClock();
  const bool direct = parts.direct();
  const Text name = ArchiveName(ClockDateText(now), ClockTimeText(now), direct);
  const Text free = direct ? FreeArchiveName(preview.archiveFolder, name, {".LZH", ".exe"})
                           : FreeArchiveName(preview.archiveFolder, name, {".LZH"});
  preview.nextArchive = free.empty() ? Text() : free + (direct ? ".exe" : ".LZH");
  ULARGE_INTEGER available;
  const Text root = Text(1, drive) + ":\\";
  const UINT type = GetDriveTypeA(root.c_str());
  preview.drivePresent = type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN && FileAttributes(root) != kNoAttributes;
  if (preview.drivePresent && Sys().GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) {
    preview.freeKnown = true;
    preview.freeBytes = available.QuadPart;
  }
  return preview;
}

}  // namespace quillet
