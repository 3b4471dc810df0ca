#include "engine/journal.h"

#include <windows.h>

#include <vector>

#include "archiver/archiver.h"
#include "core/log.h"
#include "engine/checked_removal.h"
#include "engine/staging.h"
#include "engine/store.h"
#include "engine/tree.h"
#include "platform/file_handle.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

const char kJournalFile[] = "_ZwWork.TXT";

namespace {

// The library's temporary files: ~lhXXXX.tmp beside the file it writes.
const char kLibraryTemporaries[] = "~lh????.tmp";

std::vector<Text> LibraryTemporariesIn(const Text& folder) {
  std::vector<Text> names;
  for (DirectorySearch entry(folder + "\\" + kLibraryTemporaries, kSearchAll); entry.Found(); entry.Next())
    if (!entry.IsFolder()) names.push_back(entry.Name());
  return names;
}

std::vector<Text> Split(const Text& text, char separator) {
  std::vector<Text> parts;
  size_t start = 0;
  for (;;) {
    size_t end = FindChar(text, separator, start);
    parts.push_back(text.substr(start, end == Text::npos ? Text::npos : end - start));
    if (end == Text::npos) return parts;
    start = end + 1;
  }
}

// A journal left behind is read again at the next start: harmless, as everything it
// names is judged afresh, but said in the trace.
void ForgetJournal() {
  if (!Sys().DeleteFileA(kJournalFile))
    WriteLogEntry("作業の記録を消せません", kLogTrace, CallFailed(kJournalFile, "DeleteFileA", GetLastError()));
}

bool RemoveFile(const Text& path) {
  const uint32_t attributes = FileAttributes(path);
  if (attributes == kNoAttributes || (attributes & kAttrDirectory) || IsLinkEntry(path)) return false;
  if ((attributes & kAttrReadOnly) && !SetAttributesOrReport(path, kAttrArchive, "削除に失敗しました")) return false;
  return DeleteFileOrReport(path, "削除に失敗しました");
}

// An archive is judged whole only by the library; without it nothing is removed.
bool ArchiveIsUnsound(const Text& path) {
  if (!ArchiverLibraryLoaded()) return false;
  char report[kArchiverReportSize] = "";
  const int32_t result = ArchiverCommand(nullptr, "t \"" + path + "\"", report, sizeof report);
  return result != 0 && result != kArchiverUnavailable;
}

}  // namespace

WorkJournal::WorkJournal() {
  HANDLE h = Sys().CreateFileA(kJournalFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The work goes on: without the note only the clean-up after a kill is lost.
    WriteLogEntry("作業の記録を書けません", kLogTrace, kJournalFile);
    return;
  }
  handle_ = h;
}

WorkJournal::~WorkJournal() {
  if (!handle_) return;
  FileHandle closing(static_cast<HANDLE>(handle_));
  closing.Close();
  ForgetJournal();
}

void WorkJournal::Write(const Text& kind, const Text& value) {
  if (!handle_) return;
  const Text line = kind + "\t" + value + "\r\n";
  DWORD written = 0;
  if (!Sys().WriteFile(static_cast<HANDLE>(handle_), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    // The work goes on; only the clean-up after a kill would miss this line.
    WriteLogEntry("作業の記録を書けません", kLogTrace, CallFailed(kJournalFile, "WriteFile", GetLastError()));
  }
}

void WorkJournal::PackingInto(const Text& folder) {
  Text before;
  for (const Text& name : LibraryTemporariesIn(folder)) before += (before.empty() ? "" : "|") + name;
  Write("PACK", folder + "\t" + before);
}

void WorkJournal::NewArchive(const Text& path) { Write("NEW", path); }
void WorkJournal::Intermediate(const Text& path) { Write("TEMP", path); }
void WorkJournal::RestoreBegins(const Text& safetyArchive) { Write("RESTORE", safetyArchive); }
void WorkJournal::RestoreEnded() { Write("RESTORED", ""); }

void RecoverInterruptedWork() {
  std::vector<Text> removed;
  Text interruptedRestore;
  bool restoreOpen = false;
  const uint32_t attributes = FileAttributes(kJournalFile);
  if (attributes != kNoAttributes && !(attributes & kAttrDirectory)) {
    FileHandle journal(
        Sys().CreateFileA(kJournalFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!journal) return;  // another Quillet is at work: its journal and areas are its own
    Text text;
    char buffer[4096];
    for (size_t got; (got = ReadUpTo(journal, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    journal.Close();

    for (Text line : Split(text, '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<Text> f = Split(line, '\t');
      if (f.size() < 2) continue;
      if (f[0] == "PACK" && f.size() >= 3) {
        std::vector<Text> before = Split(f[2], '|');
        for (const Text& name : LibraryTemporariesIn(f[1])) {
          bool existed = false;
          for (const Text& b : before) existed = existed || EqualsIgnoringAsciiCase(b, name);
          const Text path = f[1] + "\\" + name;
          if (!existed && RemoveFile(path)) removed.push_back(path);
        }
      } else if (f[0] == "TEMP") {
        if (RemoveFile(f[1])) removed.push_back(f[1]);
      } else if (f[0] == "NEW") {
        if (FileExists(f[1]) && ArchiveIsUnsound(f[1]) && RemoveFile(f[1])) removed.push_back(f[1]);
      } else if (f[0] == "RESTORE") {
        restoreOpen = true;
        interruptedRestore = f[1];
      } else if (f[0] == "RESTORED") {
        restoreOpen = false;
      }
    }
    ForgetJournal();
  }

  for (const Text& area : {StagingArea(), UnpackArea(), OldSafetyArea(), SafetyArea()})
    if (WipeArea(area)) removed.push_back(area);
  // An older version kept its copy one level down and removed the empty folder above it
  // itself; a kill left that folder, without a mark of its own.
  if (FolderExists(SafetyArea()) && !FileExists(SafetyArea() + ".QUILLET") && AreaIsEmpty(SafetyArea()))
    RemoveFolderUnlessLink(SafetyArea());

  if (!removed.empty()) {
    Text list;
    for (const Text& path : removed) list += (list.empty() ? "" : " ") + path;
    WriteLogEntry("前回中断された作業の残りを削除しました", kLogError, list);
  }
  if (restoreOpen) {
    WriteLogEntry(interruptedRestore.empty()
                      ? "前回の復元は途中で中断されました。一部のファイルだけが戻されています"
                      : "前回の復元は途中で中断されました。復元前の状態は次の保存ファイルを復元すると戻せます",
                  kLogError, interruptedRestore.empty() ? Text(kJournalFile) : interruptedRestore);
  }
}

}  // namespace quillet
