#include "engine/tree.h"

#include <windows.h>

#include <vector>

#include "core/log.h"
#include "engine/progress.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

int32_t copyCount = 0;
uint64_t copiedBytes = 0;

namespace {

constexpr uint32_t kKeptAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr uint32_t kBlockingAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem;

void TraceLink(const Text& path) { WriteLogEntry("リンクは辿りません", kLogTrace, path); }

// Copies one file over whatever stands at target (but a link), keeping attributes.
void CopyOneFile(const Text& source, const Text& target, const Text& name, uint32_t sourceAttributes, uint64_t size,
                 const LinkDetector& targetLinks) {
  const uint32_t old = FileAttributes(target);
  if (old != kNoAttributes && targetLinks.IsLink(name, old)) {
    // Writing a link would change the file it points to, somewhere else.
    WriteLogEntry("コピー失敗", kLogError, CallFailed(source, "CopyFileA", ERROR_CANT_ACCESS_FILE) + " " + target);
    return;
  }
  // A read-only, hidden or system file in the way cannot be replaced as it is.
  if (old != kNoAttributes && (old & kBlockingAttributes)) Sys().SetFileAttributesA(target.c_str(), kAttrArchive);
  if (Sys().CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    ++copyCount;
    copiedBytes += size;
    ProgressAdvance(source, size);
    // The copy carries the source's bits; a read-only file that it replaced stays read-only.
    uint32_t want = sourceAttributes & kKeptAttributes;
    if (old != kNoAttributes) want |= old & kAttrReadOnly;
    if (want & kBlockingAttributes) Sys().SetFileAttributesA(target.c_str(), want);
  } else {
    uint32_t error = GetLastError();
    if (old != kNoAttributes && (old & kBlockingAttributes)) Sys().SetFileAttributesA(target.c_str(), old);
    WriteLogEntry("コピー失敗", kLogError, CallFailed(source, "CopyFileA", error));
  }
}

void CopyTreeLeaving(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut) {
  CopyFiles(sourceFolder, targetFolder, mask);
  LinkDetector links(sourceFolder);
  for (DirectorySearch entry(sourceFolder + "\\*.*", kSearchFoldersAndFiles); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry()) continue;
    const Text source = sourceFolder + "\\" + entry.Name();
    const Text target = targetFolder + "\\" + entry.Name();
    if (!entry.IsFolder()) {
      if (!FolderExists(targetFolder)) ForceDirectories(targetFolder);
      continue;
    }
    if (links.IsLink(entry.Name(), entry.Attributes())) {
      TraceLink(source);
      continue;
    }
    // The copy's own destination inside the source would grow with every level walked.
    if (PathWithin(source, leaveOut)) continue;
    ForceDirectories(target);
    CopyTreeLeaving(source, target, mask, leaveOut);
  }
}

}  // namespace

void CopyTree(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut) {
  CopyTreeLeaving(sourceFolder, targetFolder, mask, leaveOut.empty() ? targetFolder : leaveOut);
}

void CopyFiles(const Text& sourceFolder, const Text& targetFolder, const Text& mask) {
  // The same folder, or one inside the other, whatever the case or a final "\".
  if (PathWithin(targetFolder, sourceFolder)) {
    WriteLogEntry("コピー先とコピー元が矛盾しています", kLogError, targetFolder);
    return;
  }
  if (PathWithin(sourceFolder, targetFolder)) {
    WriteLogEntry("コピー先とコピー元が矛盾しています", kLogError, sourceFolder);
    return;
  }

  LinkDetector sourceLinks(sourceFolder);
  LinkDetector targetLinks(targetFolder);
  bool targetMade = false;
  for (DirectorySearch entry(sourceFolder + "\\" + mask, kSearchAll); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry()) continue;
    const Text source = sourceFolder + "\\" + entry.Name();
    const Text target = targetFolder + "\\" + entry.Name();
    if (!targetMade) targetMade = FolderExists(targetFolder) || ForceDirectories(targetFolder);

    if (sourceLinks.IsLink(entry.Name(), entry.Attributes())) {
      TraceLink(source);
      continue;
    }
    if (entry.IsFolder()) {
      uint32_t error = 0;
      if (!FolderExists(target) && !ForceDirectories(target, &error))
        WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(target, "CreateDirectoryA", error));
      continue;
    }

    CopyOneFile(source, target, entry.Name(), entry.Attributes(), entry.Size(), targetLinks);
  }
}

void DeleteTree(const Text& folder) {
  struct Entry {
    Text name;
    uint32_t attributes;
  };
  // Taken first: removing entries while the search runs may make it skip some.
  std::vector<Entry> entries;
  for (DirectorySearch entry(folder + "\\*.*", kSearchAll); entry.Found(); entry.Next())
    if (!entry.IsDotEntry()) entries.push_back({entry.Name(), entry.Attributes()});

  LinkDetector links(folder);
  for (const Entry& e : entries) {
    const Text path = folder + "\\" + e.name;
    const bool folderEntry = (e.attributes & kAttrDirectory) != 0;
    if (e.attributes & kAttrReparsePoint) {
      // A junction or symbolic link goes itself; what it points to is never entered.
      if (folderEntry)
        Sys().RemoveDirectoryA(path.c_str());
      else
        Sys().DeleteFileA(path.c_str());
      continue;
    }
    if (links.IsLink(e.name, e.attributes)) continue;  // deleting it would delete its target
    if (folderEntry) {
      Sys().SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteTree(path);
      Sys().RemoveDirectoryA(path.c_str());
    } else {
      if (e.attributes & kBlockingAttributes) Sys().SetFileAttributesA(path.c_str(), kAttrArchive);
      Sys().DeleteFileA(path.c_str());
    }
  }
}

void CopyCounterparts(const Text& layoutFolder, const Text& sourceFolder, const Text& targetFolder) {
  LinkDetector layoutLinks(layoutFolder);
  LinkDetector sourceLinks(sourceFolder);
  LinkDetector targetLinks(targetFolder);
  for (DirectorySearch entry(layoutFolder + "\\*.*", kSearchAll); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry() || layoutLinks.IsLink(entry.Name(), entry.Attributes())) continue;
    const Text source = sourceFolder + "\\" + entry.Name();
    const uint32_t attributes = FileAttributes(source);
    if (attributes == kNoAttributes || sourceLinks.IsLink(entry.Name(), attributes)) continue;
    const Text target = targetFolder + "\\" + entry.Name();
    if (entry.IsFolder()) {
      // The walk of a copy-back: visible folders only.
      const uint32_t hiddenOrSystem = kAttrHidden | kAttrSystem;
      if ((attributes & kAttrDirectory) && !(entry.Attributes() & hiddenOrSystem))
        CopyCounterparts(layoutFolder + "\\" + entry.Name(), source, target);
    } else if (!(attributes & kAttrDirectory)) {
      if (!FolderExists(targetFolder)) ForceDirectories(targetFolder);
      CopyOneFile(source, target, entry.Name(), attributes, 0, targetLinks);
    }
  }
}

}  // namespace quillet
