#include "engine/reg_stage.h"

#include <windows.h>

#include <cstdio>

#include "core/log.h"
#include "engine/checked_removal.h"
#include "definitions/bak_list.h"
#include "engine/reg_key.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

namespace {

const char kRegFileError[] = "REG ファイルを書けません";
// Far more than any application's settings; a bigger file is no file of ours.
constexpr size_t kLargestRegFile = 64u << 20;

bool WriteRegText(const Text& folder, int number, const std::string& text) {
  uint32_t error = 0;
  if (!ForceDirectories(folder, &error)) {
    WriteLogEntry(kRegFileError, kLogError, CallFailed(folder, "CreateDirectoryA", error));
    return false;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%02d.REG", number);
  const Text path = folder + "\\" + name;
  FileHandle file = OpenFile(path, OpenMode::kCreate, &error);
  if (!file || !WriteAll(file, text.data(), text.size(), &error) || !file.Close()) {
    if (!error) error = GetLastError();
    file.Close();
    WriteLogEntry(kRegFileError, kLogError, CallFailed(path, "WriteFile", error));
    // What was written of it goes with the staging area's wipe if it cannot go now.
    if (FileAttributes(path) != kNoAttributes) DeleteFileOrReport(path, kRegFileError);
    return false;
  }
  return true;
}

bool ReadWhole(const Text& path, std::string* bytes, Text* problem) {
  uint32_t error = 0;
  FileHandle file = OpenFile(path, OpenMode::kRead, &error);
  if (!file) {
    *problem = CallFailed(path, "CreateFileA", error);
    return false;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const size_t got = ReadUpTo(file, buffer, sizeof buffer, &error);
    if (error) {
      *problem = CallFailed(path, "ReadFile", error);
      return false;
    }
    bytes->append(buffer, got);
    if (bytes->size() > kLargestRegFile) {
      *problem = path + " (大きすぎます)";
      return false;
    }
    if (got < sizeof buffer) return true;
  }
}

// The definition's key lines that name a key; the others are reported once here.
std::vector<Text> NamedKeys(const BakList& definition, bool report) {
  std::vector<Text> keys;
  for (const Text& line : definition.registryKeys) {
    Text rootName, subKey;
    if (SplitKeyPath(line, &rootName, &subKey))
      keys.push_back(line);
    else if (report)
      WriteLogEntry("[reg] のキーの書き方が正しくありません", kLogError, line);
  }
  return keys;
}

Text Listed(const std::vector<Text>& names) {
  Text list;
  for (const Text& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

}  // namespace

Text RegFolderOf(const Text& area) { return area + "\\REG"; }

bool RegEntryIsExpected(const Text& stored) {
  const Text folder = "ZEWO\\REG";
  if (!IsConfinedRelativePath(stored)) return false;
  if (EqualsIgnoringAsciiCase(stored, "ZEWO") || EqualsIgnoringAsciiCase(stored, folder)) return true;
  return stored.size() > folder.size() + 1 && stored[folder.size()] == '\\' &&
         EqualsIgnoringAsciiCase(stored.substr(0, folder.size()), folder);
}

int SaveRegistryKeys(const BakList& definition, const Text& area) {
  int written = 0;
  for (const Text& keyPath : NamedKeys(definition, true)) {
    std::vector<RegKey> keys;
    std::vector<Text> unheld;
    Text problem;
    switch (ReadKeyTree(keyPath, &keys, &unheld, &problem)) {
      case KeyRead::kAbsent:
        // Not installed here, or never used: nothing to keep, and the files still go.
        WriteLogEntry("レジストリキーがないため保存しません", kLogTrace, keyPath);
        continue;
      case KeyRead::kFound:
        break;
      default:
        WriteLogEntry("レジストリキーを読めません", kLogError, problem);
        continue;
    }
    if (!unheld.empty())
      WriteLogEntry("Shift-JIS で表せない名前や値は保存しません", kLogError, Listed(unheld));
    if (!WriteRegText(RegFolderOf(area), ++written, WriteRegFile(keys))) return -1;
  }
  return written;
}

bool RegistryRestore::Load(const BakList& definition, const Text& area) {
  allowed_ = NamedKeys(definition, false);
  files_.clear();
  const Text folder = RegFolderOf(area);
  for (DirectorySearch entry(folder + "\\*.REG", kSearchAll); entry.Found(); entry.Next()) {
    if (entry.IsFolder()) continue;
    std::string bytes;
    std::vector<RegKey> keys;
    Text problem;
    const Text path = folder + "\\" + entry.Name();
    if (!ReadWhole(path, &bytes, &problem) || !ReadRegFile(bytes, &keys, &problem) ||
        !CheckRegKeys(keys, allowed_, &problem)) {
      WriteLogEntry("この REG ファイルは復元できないため、復元を中止しました", kLogError,
                    entry.Name() + ": " + problem);
      files_.clear();
      return false;
    }
    files_.push_back(keys);
  }
  return true;
}

bool StageRegistryKeys(const BakList& definition, const Text& stagingArea, bool filesStaged) {
  const int written = SaveRegistryKeys(definition, stagingArea);
  if (written < 0) return false;
  if (written == 0 && !filesStaged) {
    WriteLogEntry("ファイルが見つかりません", kLogError, "インストールされていないようです");
    return false;
  }
  return true;
}

int RegistryRestore::KeepPresentState(const Text& area) const {
  int number = 0;
  for (const Text& top : allowed_) {
    bool changed = false;
    for (const std::vector<RegKey>& file : files_)
      for (const RegKey& key : file) changed = changed || EqualsIgnoringAsciiCase(key.path, top);
    if (!changed) continue;
    std::vector<RegKey> present;
    std::vector<Text> unheld;
    Text problem;
    const KeyRead read = ReadKeyTree(top, &present, &unheld, &problem);
    if (read == KeyRead::kAbsent) present = {RegKey{top, true, {}}};
    if ((read != KeyRead::kFound && read != KeyRead::kAbsent) || !unheld.empty()) {
      WriteLogEntry("復元前のレジストリを保存できません", kLogError,
                    unheld.empty() ? problem : "Shift-JIS で表せない名前や値: " + Listed(unheld));
      return -1;
    }
    if (!WriteRegText(RegFolderOf(area), ++number, WriteRegFile(present))) return -1;
  }
  return number;
}

bool RegistryRestore::Apply() const {
  for (const std::vector<RegKey>& file : files_) {
    Text problem;
    if (!ApplyRegKeys(file, allowed_, &problem)) {
      WriteLogEntry("レジストリを復元できません", kLogError, problem);
      return false;
    }
  }
  return true;
}

}  // namespace quillet
