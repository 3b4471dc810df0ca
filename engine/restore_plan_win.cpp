#include "engine/restore_plan.h"

#include <map>
#include <set>

#include "core/log.h"
#include "engine/reg_stage.h"
#include "engine/progress.h"
#include "engine/staging.h"
#include "platform/file_io.h"
#include "platform/files.h"

namespace quillet {

const char kCreatedListName[] = "ZEWO_NEW.TXT";

namespace {

const char kStagedRoot[] = "ZEWO";

struct Found {
  Text rel;
  bool folder;
  uint32_t attributes;
  uint64_t size;
  size_t descendants = 0;  // a folder's entries at any depth, listed right after it
  bool complete = false;   // nothing below the folder was left out
};

// Every file, and every visible folder with what is in it, below root: the walk a
// copy-back has always made. The unpacked tree is this program's own, made by an
// extraction that creates no link, so nothing in it needs asking where it leads.
// False when something below was left out.
bool Walk(const Text& root, const Text& rel, std::vector<Found>& out) {
  bool complete = true;
  const Text folder = rel.empty() ? root : root + "\\" + rel;
  for (DirectorySearch entry(folder + "\\*.*", kSearchAll); entry.Found(); entry.Next()) {
    if (entry.IsDotEntry()) continue;
    const Text r = rel.empty() ? entry.Name() : rel + "\\" + entry.Name();
    if (entry.IsFolder()) {
      if (entry.Attributes() & (kAttrHidden | kAttrSystem)) {
        complete = false;
        continue;
      }
      const size_t at = out.size();
      out.push_back({r, true, entry.Attributes(), 0});
      const bool whole = Walk(root, r, out);
      out[at].descendants = out.size() - at - 1;
      out[at].complete = whole;
      complete = complete && whole;
    } else {
      out.push_back({r, false, entry.Attributes(), entry.Size()});
    }
  }
  return complete;
}

Text Join(const Text& folder, const Text& rel) {
  if (rel.empty()) return folder;
  if (!folder.empty() && FindLastChar(folder, '\\') == folder.size() - 1) return folder + rel;
  return folder + "\\" + rel;
}

Text Key(Text path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
  }
  return path;
}

bool StartsWithFolder(const Text& path, const Text& folder) {
  return path.size() > folder.size() && path[folder.size()] == '\\' &&
         EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder);
}

// Asks once per folder where it really leads; a restore writes only through real folders.
class TargetCheck {
 public:
  // Whether target may be written: no folder from top down to the target's own folder is
  // a link. A file is put in place by a rename, which replaces a link standing there
  // instead of writing through it; a file to be removed must be no link itself. Fills in
  // whether a file stands there now, and its attributes.
  bool Allowed(const Text& top, const Text& target, bool removing, RestoreStep& step) {
    step.exists = false;
    const Text folder = FolderPart(target);
    if (!FolderIsReal(top)) return Refuse(top);
    for (size_t at = top.size() + 1; at < folder.size(); ++at) {
      if (folder[at] == '\\' && IsCharacterBoundary(folder, at) && !FolderIsReal(folder.substr(0, at)))
        return Refuse(folder.substr(0, at));
    }
    if (folder.size() > top.size() && !FolderIsReal(folder)) return Refuse(folder);
    const uint32_t attributes = FileAttributes(target);
    if (attributes == kNoAttributes) return true;
    if (removing && DetectorOf(folder).IsLink(FileNamePart(target), attributes)) return Refuse(target);
    step.exists = !(attributes & kAttrDirectory);
    step.targetAttributes = attributes;
    return true;
  }

 private:
  bool FolderIsReal(const Text& folder) {
    auto it = real_.find(Key(folder));
    if (it != real_.end()) return it->second;
    const Text name = FileNamePart(folder);
    const uint32_t attributes = name.empty() ? kNoAttributes : FileAttributes(folder);
    // Judged from its parent, whose real place is asked once for all its folders; where
    // it really is then serves the judge of its own entries.
    Text place;
    const bool real = name.empty() ? !IsLinkEntry(folder)
                                   : attributes == kNoAttributes ||
                                         !DetectorOf(FolderPart(folder)).IsLink(name, attributes, &place);
    if (!place.empty()) places_[Key(folder)] = place;
    return real_[Key(folder)] = real;
  }
  const LinkDetector& DetectorOf(const Text& folder) {
    const Text key = Key(folder);
    auto it = detectors_.find(key);
    if (it == detectors_.end()) {
      auto place = places_.find(key);
      it = detectors_.emplace(key, LinkDetector(folder, place == places_.end() ? Text() : place->second)).first;
    }
    return it->second;
  }
  bool Refuse(const Text& path) {
    WriteLogEntry("復元先にリンクがあるため、復元しません。リンクの先には書き込みません", kLogError, path);
    return false;
  }

  std::map<Text, bool> real_;
  std::map<Text, Text> places_;
  std::map<Text, LinkDetector> detectors_;
};

// Places of this program's own that no restore writes into.
bool InOwnArea(const Text& target) {
  for (const Text& area : {StagingArea(), UnpackArea(), SafetyArea()})
    if (PathWithin(target, area)) return true;
  return false;
}

std::vector<Text> CreatedList(const Text& unpackRoot) {
  std::vector<Text> lines;
  FileHandle file = OpenFile(unpackRoot + "\\" + kCreatedListName, OpenMode::kRead);
  if (!file) return lines;
  Text text;
  char buffer[4096];
  for (size_t got; (got = ReadUpTo(file, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == Text::npos) end = text.size();
    Text line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

class PlanBuilder {
 public:
  // A file of the archive goes to target; false after a report.
  bool Put(const Text& top, const Text& source, const Text& target, const Text& stored, const Found& found) {
    if (InOwnArea(target)) return true;
    if (!taken_.insert(Key(target)).second) return true;
    RestoreStep step;
    step.kind = found.folder ? RestoreStep::kFolder : RestoreStep::kPut;
    step.source = source;
    step.target = target;
    step.stored = stored;
    step.attributes = found.attributes;
    step.size = found.size;
    step.descendants = found.descendants;
    step.complete = found.complete;
    if (!check_.Allowed(top, target, false, step)) return false;
    plan_.steps.push_back(step);
    ProgressAdvance(target, 0);
    return true;
  }
  // A file that the restore being undone had created; false after a report.
  bool Remove(const Text& top, const Text& target, const Text& stored) {
    if (InOwnArea(target) || !taken_.insert(Key(target)).second) return true;
    RestoreStep step;
    step.kind = RestoreStep::kRemove;
    step.target = target;
    step.stored = stored;
    if (!check_.Allowed(top, target, true, step)) return false;
    if (step.exists) plan_.steps.push_back(step);
    return true;
  }
  RestorePlan Done() {
    plan_.ok = true;
    return plan_;
  }

 private:
  RestorePlan plan_;
  std::set<Text> taken_;
  TargetCheck check_;
};

void ReportOutside(const Text& what) {
  WriteLogEntry("この定義がこの PC で指す場所の外に戻すファイルがあるため、復元しません", kLogError, what);
}

}  // namespace

bool StagedEntryIsExpected(const Text& stored) {
  if (!IsConfinedRelativePath(stored)) return false;
  return EqualsIgnoringAsciiCase(stored, kStagedRoot) || StartsWithFolder(stored, kStagedRoot) ||
         EqualsIgnoringAsciiCase(stored, kCreatedListName);
}

Text StoredToWindowsPath(const Text& stored) {
  const bool letter = !stored.empty() && (stored[0] | 0x20) >= 'a' && (stored[0] | 0x20) <= 'z';
  if (letter && stored.size() == 1) return stored + ":\\";  // the drive's own folder entry
  if (letter && stored.size() >= 3 && stored[1] == '\\') return stored.substr(0, 1) + ":" + stored.substr(1);
  if (stored.compare(0, 4, "UNC\\") == 0 && stored.size() > 4) return "\\\\" + stored.substr(4);
  return Text();
}

RestorePlan PlanStagedRestore(const Text& unpackRoot, const std::vector<RestoreItem>& items) {
  const Text staged = unpackRoot + "\\" + kStagedRoot;
  // A safety archive keeps only what a restore replaced: items may be missing from it.
  const bool safetyArchive = FileExists(unpackRoot + "\\" + kCreatedListName);
  PlanBuilder plan;
  for (const RestoreItem& item : items) {
    const Text sub = StagingSubfolderOf(item.stagingName);
    const Text top = FolderPart(item.expandedPath);
    if (!StagingNameIsConfined(item.stagingName) || top.empty()) {
      ReportOutside(item.stagingName + " " + item.expandedPath);
      return RestorePlan();
    }
    const Text source = Join(staged, sub);
    std::vector<Found> found;
    if (FolderExists(source)) Walk(source, "", found);
    size_t files = 0;
    for (const Found& f : found) {
      if (!plan.Put(top, Join(source, f.rel), Join(top, f.rel), Join(Join(kStagedRoot, sub), f.rel), f))
        return RestorePlan();
      if (!f.folder) ++files;
    }
    if (files == 0 && !item.optional && !safetyArchive) {
      WriteLogEntry("ファイルが見つかりません", kLogError, "インストールされていないようです");
      return RestorePlan();
    }
  }
  for (const Text& stored : CreatedList(unpackRoot)) {
    for (const RestoreItem& item : items) {
      const Text folder = Join(kStagedRoot, StagingSubfolderOf(item.stagingName));
      if (!StartsWithFolder(stored, folder) || !IsConfinedRelativePath(stored)) continue;
      const Text top = FolderPart(item.expandedPath);
      if (!plan.Remove(top, Join(top, stored.substr(folder.size() + 1)), stored)) return RestorePlan();
      break;
    }
  }
  return plan.Done();
}

namespace {

// The definition's folder that holds path (the longest), or empty.
Text FolderHolding(const Text& path, const std::vector<Text>& folders) {
  Text best;
  for (const Text& folder : folders)
    if (!path.empty() && PathWithin(path, folder) && folder.size() > best.size()) best = folder;
  return best;
}

}  // namespace

RestorePlan PlanDirectRestore(const Text& unpackRoot, const std::vector<Text>& folders) {
  PlanBuilder plan;
  std::vector<Found> found;
  Walk(unpackRoot, "", found);
  for (const Found& f : found) {
    // The REG files are the registry restore's, checked on their own.
    if (EqualsIgnoringAsciiCase(f.rel, kCreatedListName) || RegEntryIsExpected(f.rel)) continue;
    const Text target = StoredToWindowsPath(f.rel);
    const Text top = FolderHolding(target, folders);
    if (top.empty()) {
      if (f.folder) continue;  // the drive and the folders above the definition's own
      ReportOutside(target.empty() ? f.rel : target);
      return RestorePlan();
    }
    if (!plan.Put(top, Join(unpackRoot, f.rel), target, f.rel, f)) return RestorePlan();
  }
  for (const Text& stored : CreatedList(unpackRoot)) {
    const Text target = StoredToWindowsPath(stored);
    const Text top = FolderHolding(target, folders);
    if (top.empty() || !IsConfinedRelativePath(stored.substr(2))) continue;
    if (!plan.Remove(top, target, stored)) return RestorePlan();
  }
  return plan.Done();
}

}  // namespace quillet
