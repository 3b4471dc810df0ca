#include "engine/tree.h"

#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "core/log.h"
#include "engine/checked_removal.h"
#include "core/settings.h"
#include "engine/progress.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/win_error.h"

namespace quillet {

int32_t copyCount = 0;
uint64_t copiedBytes = 0;

namespace {

constexpr uint32_t kKeptAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr uint32_t kBlockingAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem;

const char kCopyFailed[] = "コピー失敗";
const char kDeleteFailed[] = "削除失敗";

void TraceLink(const Text& path) { WriteLogEntry("リンクは辿りません", kLogTrace, path); }

// Copies one file over whatever stands at target (but a link), keeping attributes.
bool CopyOneFile(const Text& source, const Text& target, const Text& name, uint32_t sourceAttributes, uint64_t size,
                 const LinkDetector& targetLinks) {
  const uint32_t old = FileAttributes(target);
  if (old != kNoAttributes && targetLinks.IsLink(name, old)) {
    // Writing a link would change the file it points to, somewhere else.
    WriteLogEntry("コピー失敗", kLogError, CallFailed(source, "CopyFileA", ERROR_CANT_ACCESS_FILE) + " " + target);
    return false;
  }
  // A read-only, hidden or system file in the way cannot be replaced as it is.
  if (old != kNoAttributes && (old & kBlockingAttributes) && !SetAttributesOrReport(target, kAttrArchive, kCopyFailed))
    return false;
  if (Sys().CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    ++copyCount;
    copiedBytes += size;
    // The user's side of the copy: a file of this program's work areas is no name of theirs.
    ProgressAdvance(PathWithin(source, WorkingTempFolder()) ? target : source, size);
    // The copy carries the source's bits; a read-only file that it replaced stays read-only.
    uint32_t want = sourceAttributes & kKeptAttributes;
    if (old != kNoAttributes) want |= old & kAttrReadOnly;
    if (want & kBlockingAttributes) SetAttributesOrReport(target, want, kCopyFailed);
    return true;
  } else {
    uint32_t error = GetLastError();
    WriteLogEntry(kCopyFailed, kLogError, CallFailed(source, "CopyFileA", error));
    if (old != kNoAttributes && (old & kBlockingAttributes)) SetAttributesOrReport(target, old, kCopyFailed);
    return false;
  }
}

// `readable`: the source was just opened as the archiver opens it (no probe needed).
bool LinkOrCopy(const Text& source, const Text& target, const Text& name, uint32_t sourceAttributes, uint64_t size,
                Placing placing, const LinkDetector& targetLinks, bool readable = false) {
  if (placing == Placing::kLinkWherePossible) {
    auto link = [&] {
      return !(sourceAttributes & kBlockingAttributes) && Sys().CreateHardLinkA &&
             Sys().CreateHardLinkA(target.c_str(), source.c_str(), nullptr);
    };
    bool linked = link();
    // Items that overlap placed this name already. A second name is only ever taken away:
    // a copy over it would write the file it names, the user's own.
    if (!linked && FileNameCount(target) > 1) {
      if (!DeleteFileOrReport(target, kCopyFailed)) return false;
      linked = link();
    }
    // A file another program holds open without sharing can be named but not read: the
    // packing would fail for all. It takes the copy's way, which skips it with a report.
    if (linked && !readable && !OpenFile(target, OpenMode::kRead)) {
      if (!DeleteFileOrReport(target, kCopyFailed)) return false;
      linked = false;
    }
    if (linked) {
      ++copyCount;
      copiedBytes += size;
      ProgressAdvance(source, size);
      return true;
    }
  }
  return CopyOneFile(source, target, name, sourceAttributes, size, targetLinks);
}

// A folder of the source that a tree walk enters, with where it really is when known.
struct Subfolder {
  Text name;
  uint32_t attributes;
  Text real;
};

// What a level does with the folders matching its mask: a single level makes them all;
// a tree walk makes the ones it enters as it enters them, and may take those from this
// search (kCollect) or find them by a search of its own (kLeave).
enum class LevelFolders { kMake, kLeave, kCollect };

// The folders a tree walk enters: the visible ones.
bool Entered(uint32_t attributes) {
  return (attributes & kAttrDirectory) && !(attributes & (kAttrHidden | kAttrSystem | kAttrVolume));
}

// One level, without the overlap guard; `leaveOut` is a work area whose mark file, when it
// lies on this level, is not copied.
void CopyLevel(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut,
               Placing placing, const LinkDetector& sourceLinks, LevelFolders folders,
               std::vector<Subfolder>* collected = nullptr, Placed* placed = nullptr) {
  const Text mark = leaveOut.empty() ? Text() : leaveOut + ".QUILLET";
  const bool markHere = !mark.empty() && SamePath(FolderPart(mark), sourceFolder);

  LinkDetector targetLinks(targetFolder);
  bool targetMade = false;
  for (DirectorySearch entry(sourceFolder + "\\" + mask, kSearchAll); entry.Found(); entry.Next()) {
    if (CancelRequested()) return;
    if (entry.IsDotEntry()) continue;
    if (markHere && EqualsIgnoringAsciiCase(entry.Name(), FileNamePart(mark))) continue;
    if (!targetMade) targetMade = FolderExists(targetFolder) || ForceDirectories(targetFolder);
    // A folder the walk enters is judged and made there; a hidden or system one is made
    // here, empty, as a single level makes it.
    if (entry.IsFolder() && folders != LevelFolders::kMake && Entered(entry.Attributes())) {
      if (folders == LevelFolders::kCollect) collected->push_back({entry.Name(), entry.Attributes(), Text()});
      continue;
    }
    const Text source = sourceFolder + "\\" + entry.Name();
    const Text target = targetFolder + "\\" + entry.Name();

    bool readable = false;
    const bool link = placing == Placing::kLinkWherePossible && !entry.IsFolder()
                          ? sourceLinks.IsLinkReading(entry.Name(), entry.Attributes(), readable)
                          : sourceLinks.IsLink(entry.Name(), entry.Attributes());
    if (link) {
      TraceLink(source);
      continue;
    }
    if (entry.IsFolder()) {
      if (!leaveOut.empty() && PathWithin(source, leaveOut)) continue;
      uint32_t error = 0;
      if (!FolderExists(target) && !ForceDirectories(target, &error))
        WriteLogEntry("ディレクトリの作成失敗", kLogError, CallFailed(target, "CreateDirectoryA", error));
      continue;
    }

    if (LinkOrCopy(source, target, entry.Name(), entry.Attributes(), entry.Size(), placing, targetLinks, readable) &&
        placed)
      placed->files.push_back(target);
  }
}

// CopyFiles, placing as asked.
void PlaceFiles(const Text& sourceFolder, const Text& targetFolder, const Text& mask, Placing placing,
                const LinkDetector& sourceLinks, LevelFolders folders, std::vector<Subfolder>* collected = nullptr,
                Placed* placed = nullptr) {
  // The same folder, or one inside the other, whatever the case or a final "\".
  if (PathWithin(targetFolder, sourceFolder)) {
    WriteLogEntry("コピー先とコピー元が矛盾しています", kLogError, targetFolder);
    return;
  }
  if (PathWithin(sourceFolder, targetFolder)) {
    WriteLogEntry("コピー先とコピー元が矛盾しています", kLogError, sourceFolder);
    return;
  }
  CopyLevel(sourceFolder, targetFolder, mask, Text(), placing, sourceLinks, folders, collected, placed);
}

// `realSource` is where sourceFolder really is, when the level above found it.
void CopyTreeLeaving(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut,
                     Placing placing, Placed* placed, const Text& realSource = Text()) {
  if (placed) placed->folders.push_back(targetFolder);
  // One judge of the source folder's entries, for its files and its folders.
  const LinkDetector links(sourceFolder, realSource);
  // With every name asked for, the files' search finds the folders too.
  const bool oneSearch = mask == "*.*" || mask == "*";
  const LevelFolders folders = oneSearch ? LevelFolders::kCollect : LevelFolders::kLeave;
  std::vector<Subfolder> subfolders;
  // A destination inside the source (a temporary folder in a backed-up folder) is the
  // walk's own: only it is left out, and the files beside it are copied.
  if (PathWithin(targetFolder, leaveOut) && !SamePath(sourceFolder, targetFolder))
    CopyLevel(sourceFolder, targetFolder, mask, leaveOut, placing, links, folders, &subfolders, placed);
  else
    PlaceFiles(sourceFolder, targetFolder, mask, placing, links, folders, &subfolders, placed);
  if (!oneSearch) {
    for (DirectorySearch entry(sourceFolder + "\\*.*", kSearchFoldersAndFiles); entry.Found(); entry.Next()) {
      if (CancelRequested()) return;
      if (entry.IsDotEntry()) continue;
      if (!entry.IsFolder()) {
        if (!FolderExists(targetFolder)) ForceDirectories(targetFolder);
        continue;
      }
      subfolders.push_back({entry.Name(), entry.Attributes(), Text()});
    }
  }
  for (Subfolder& folder : subfolders) {
    if (CancelRequested()) return;
    const Text source = sourceFolder + "\\" + folder.name;
    const Text target = targetFolder + "\\" + folder.name;
    if (links.IsLink(folder.name, folder.attributes, &folder.real)) {
      TraceLink(source);
      continue;
    }
    // The copy's own destination inside the source would grow with every level walked.
    if (PathWithin(source, leaveOut)) continue;
    ForceDirectories(target);
    CopyTreeLeaving(source, target, mask, leaveOut, placing, placed, folder.real);
  }
}

}  // namespace

bool CopyFileKeepingAttributes(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size,
                               const LinkDetector& targetLinks) {
  return CopyOneFile(source, target, FileNamePart(target), sourceAttributes, size, targetLinks);
}

bool MoveFileIntoPlace(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size,
                       const LinkDetector& targetLinks) {
  const uint32_t old = FileAttributes(target);
  if (old == kNoAttributes || !(old & kAttrDirectory)) {
    // A read-only, hidden or system file in the way cannot be replaced as it is.
    if (old != kNoAttributes && (old & kBlockingAttributes) && !SetAttributesOrReport(target, kAttrArchive, kCopyFailed))
      return false;
    if (Sys().MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      ++copyCount;
      copiedBytes += size;
      ProgressAdvance(target, size);
      uint32_t want = sourceAttributes & kKeptAttributes;
      if (old != kNoAttributes) want |= old & kAttrReadOnly;
      if (want & kBlockingAttributes) SetAttributesOrReport(target, want, kCopyFailed);
      return true;
    }
    if (old != kNoAttributes && (old & kBlockingAttributes)) SetAttributesOrReport(target, old, kCopyFailed);
  }
  // Another volume, or a move refused: the copy reports what goes wrong.
  return CopyOneFile(source, target, FileNamePart(target), sourceAttributes, size, targetLinks);
}

bool PlaceFile(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size, Placing placing,
               const LinkDetector& targetLinks) {
  return LinkOrCopy(source, target, FileNamePart(target), sourceAttributes, size, placing, targetLinks);
}

void RemoveFolderUnlessLink(const Text& folder) {
  if (IsLinkEntry(folder)) {
    WriteLogEntry("リンクは辿りません", kLogTrace, folder);
    return;
  }
  RemoveFolderOrReport(folder, kDeleteFailed);
}

void CopyTree(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut,
              Placing placing, Placed* placed) {
  CopyTreeLeaving(sourceFolder, targetFolder, mask, leaveOut.empty() ? targetFolder : leaveOut, placing, placed);
}

void CopyFiles(const Text& sourceFolder, const Text& targetFolder, const Text& mask) {
  PlaceFiles(sourceFolder, targetFolder, mask, Placing::kCopy, LinkDetector(sourceFolder), LevelFolders::kMake);
}

namespace {

// `realFolder` is where folder really is, when the level above found it.
void DeleteTreeIn(const Text& folder, Filled filled, const Text& realFolder) {
  struct Entry {
    Text name;
    uint32_t attributes;
  };
  // Taken first: removing entries while the search runs may make it skip some.
  std::vector<Entry> entries;
  for (DirectorySearch entry(folder + "\\*.*", kSearchAll); entry.Found(); entry.Next())
    if (!entry.IsDotEntry()) entries.push_back({entry.Name(), entry.Attributes()});

  LinkDetector links(folder, realFolder);
  for (const Entry& e : entries) {
    const Text path = folder + "\\" + e.name;
    // No stop here: a wipe always ends, but the window keeps repainting.
    ProgressAdvance(path, 0);
    const bool folderEntry = (e.attributes & kAttrDirectory) != 0;
    // A link stays: under Wine removing one removes what it leads to (an empty folder,
    // a file), and nothing tells the two apart beforehand.
    Text real;
    if ((folderEntry || filled == Filled::kByAnyone) && links.IsLink(e.name, e.attributes, &real)) {
      TraceLink(path);
      continue;
    }
    if (folderEntry) {
      if ((e.attributes & kBlockingAttributes) && !SetAttributesOrReport(path, FILE_ATTRIBUTE_NORMAL, kDeleteFailed))
        continue;
      DeleteTreeIn(path, filled, real);
      // Judged no link just above.
      RemoveFolderOrReport(path, kDeleteFailed);
    } else {
      if (e.attributes & kBlockingAttributes) {
        // A second name of someone's file (a run killed while it was placed, and the bits
        // changed since): the bits are that file's, so this name stays.
        if (FileNameCount(path) > 1) {
          WriteLogEntry(kDeleteFailed, kLogError, CallFailed(path, "DeleteFileA", ERROR_ACCESS_DENIED));
          continue;
        }
        if (!SetAttributesOrReport(path, kAttrArchive, kDeleteFailed)) continue;
      }
      DeleteFileOrReport(path, kDeleteFailed);
    }
  }
}

}  // namespace

void DeleteTree(const Text& folder, Filled filled) { DeleteTreeIn(folder, filled, Text()); }

void RemovePlaced(const Text& area, const Placed& placed) {
  // Every folder from the area down to each named one, judged parents first.
  std::set<Text> chain;
  for (const Text& folder : placed.folders) {
    if (!PathWithin(folder, area) || SamePath(folder, area)) continue;
    for (Text at = folder; at.size() > area.size(); at = FolderPart(at)) chain.insert(at);
  }
  std::map<Text, Text> real;  // folders judged no link -> where they really are
  real[area] = Text();        // the caller found the area itself no link
  std::map<Text, LinkDetector> judges;
  for (const Text& folder : chain) {
    const Text parent = FolderPart(folder);
    const auto above = real.find(parent);
    if (above == real.end()) continue;  // below a link, or below what is gone
    const uint32_t attributes = FileAttributes(folder);
    if (attributes == kNoAttributes || !(attributes & kAttrDirectory)) continue;
    auto judge = judges.find(parent);
    if (judge == judges.end()) judge = judges.emplace(parent, LinkDetector(parent, above->second)).first;
    Text where;
    if (judge->second.IsLink(FileNamePart(folder), attributes, &where)) continue;
    real[folder] = where;
  }
  // What cannot go now is not reported here: DeleteTree meets it next and says why.
  for (const Text& file : placed.files) {
    if (!real.count(FolderPart(file))) continue;
    ProgressAdvance(file, 0);
    if (!Sys().DeleteFileA(file.c_str())) continue;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!real.count(*it)) continue;
    ProgressAdvance(*it, 0);
    if (!Sys().RemoveDirectoryA(it->c_str())) continue;
  }
}

}  // namespace quillet
