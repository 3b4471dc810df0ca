/*
 * Creates or updates an archive. RunPack settles the archive name, feeds each pattern to
 * Collector, which walks folders into Items and keeps each folded stored name in keys. A fresh
 * archive is then written into an AtomicFile: Packer::Carry first copies the old archive's entries
 * whose names are not in keys, then AddNew appends the collected items, and Writer::Finish ends
 * it. Any failure or stop returns before Commit, so the file under the archive's name is only
 * replaced by a complete archive.
 */
#include "unlha32/pack.h"

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "unlha32/archive_in.h"
#include "unlha32/code_page.h"
#include "unlha32/disk.h"
#include "unlha32/entry_target.h"
#include "unlha32/progress.h"
#include "unlha32/report.h"
#include "unlha32/result.h"
#include "unlha32/sjis_path.h"
#include "unlha32/syscalls.h"
#include "unlha32/win_error.h"

namespace unlha {
namespace {

// The attribute bits recorded in each entry; other bits of the file are not kept.
constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE;

// One thing to pack: where it is read from, and the header it will get.
struct Item {
  std::string source;  // full path on disk
  lha::Entry meta;
};

// Only the last component counts: "dir.v1\arc" has no extension and becomes "dir.v1\arc.LZH".
bool HasExtension(const std::string& path) { return NameOf(path).find('.') != std::string::npos; }

// "C:x" counts as absolute, as does any path starting with a separator.
bool IsAbsolute(const std::string& p) {
  return (p.size() >= 2 && p[1] == ':') || (!p.empty() && IsSeparator(p[0]));
}

// Any method other than Stored or Lh7 is packed as Lh5.
lha::Method CodecMethod(Method m) {
  return m == Method::Stored ? lha::Method::Stored : m == Method::Lh7 ? lha::Method::Lh7 : lha::Method::Lh5;
}

// Turns patterns into Items, dropping a file found twice and the archive itself.
class Collector {
 public:
  Collector(const Switches& sw, const std::string& archiveFull, Report& r)
      : sw_(sw), archiveFull_(archiveFull), r_(r) {}

  // One pattern. storedPrefix is "" for full-path storing, else the stored folder prefix.
  bool AddPattern(const std::string& full, bool fullPathMode, const std::string& storedPrefix) {
    std::string folder = FolderOf(full);
    std::string mask = NameOf(full);
    // AddOne reads this flag while the walk below runs.
    fullPathMode_ = fullPathMode;
    // "src\" names no file, so it matches everything in src.
    if (mask.empty()) mask = "*";
    if (!HasWildcard(mask) && IsFolder(full)) {
      // A folder named by itself: the folder and everything in it.
      WIN32_FIND_DATAA fd = {};
      fd.dwFileAttributes = Attributes(full);
      AddOne(full, storedPrefix + mask, fd, true);
      Walk(full + "\\", storedPrefix + mask + "\\", "*", sw_.recurse);
      return true;
    }
    // With no folder the walk starts at ".\", since Walk appends "*" to it.
    Walk(folder.empty() ? ".\\" : folder, storedPrefix, mask, sw_.recurse);
    return true;
  }

  std::vector<Item>& items() { return items_; }
  std::set<std::string>& keys() { return keys_; }

 private:
  // Files of this folder are added first; subfolders are only gathered, then each is added if its
  // name matches mask and walked after this folder's find handle is closed. Without recurse no
  // subfolder is added or walked.
  void Walk(const std::string& folder, const std::string& prefix, const std::string& mask, bool recurse) {
    WIN32_FIND_DATAA fd;
    std::string query = folder + "*";
    HANDLE h = Sys().FindFirstFileA(query.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      // A missing folder or an empty match is no error.
      if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && err != ERROR_NO_MORE_FILES)
        r_.Fail(kSourceUnreadable, CallFailed(query, "FindFirstFileA", err));
      return;
    }
    std::vector<std::pair<std::string, WIN32_FIND_DATAA>> subfolders;
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (IsEscapedName(name)) {
        // No archive name would be right for it, and no other name may stand in: named, left out.
        if (WildcardMatch(mask, name) || (isFolder && recurse))
          r_.FailPrintable(kSourceUnreadable, Printable(std::string(ResultText(kSourceUnreadable)) +
                                                        ", its name does not fit Shift-JIS: " + folder) +
                                                  PrintableEscapedName(name));
        continue;
      }
      if (isFolder) {
        // A junction is stored as nothing and never walked: it may loop or lead anywhere.
        if (recurse && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) subfolders.push_back({name, fd});
        continue;
      }
      // Files must match mask; folders are matched later, by name, in the loop below.
      if (WildcardMatch(mask, name)) AddOne(folder + name, prefix + name, fd, false);
    } while (Sys().FindNextFileA(h, &fd));
    FindClose(h);
    for (auto& sub : subfolders) {
      if (WildcardMatch(mask, sub.first)) AddOne(folder + sub.first, prefix + sub.first, sub.second, true);
      Walk(folder + sub.first + "\\", prefix + sub.first + "\\", mask, recurse);
    }
  }

  void AddOne(const std::string& source, const std::string& relStored, const WIN32_FIND_DATAA& fd, bool isFolder) {
    std::string full = FullPath(source);
    // The archive being written is skipped if a pattern reaches it.
    if (!isFolder && SameName(full, archiveFull_)) return;  // never the archive into itself
    std::string stored = relStored;
    // In full-path mode the stored name comes from the full path: "C:\G\x.ini" is stored as
    // "C\G\x.ini".
    if (fullPathMode_ && !StoredNameOfFullPath(full, stored)) {
      r_.Fail(kBadCommandLine, "cannot store a full path for " + full);
      return;
    }
    // Without keepFolders, folders are not stored and every file keeps its name only.
    if (!sw_.keepFolders) {
      if (isFolder) return;
      stored = NameOf(stored);
    }
    // One file named twice (two patterns, two spellings of a folder) goes in once; files
    // whose names differ only by case, side by side in a case-sensitive folder, both go in.
    std::string key = FoldedName(stored);
    auto same = byKey_.equal_range(key);
    for (auto i = same.first; i != same.second; ++i)
      if (SameFile(items_[i->second].source, full)) return;
    byKey_.insert({key, items_.size()});
    // keys_ gives Carry the names whose old entries are replaced.
    keys_.insert(key);
    Item it;
    it.source = full;
    it.meta.path = stored;
    it.meta.isDirectory = isFolder;
    it.meta.attributes = static_cast<uint8_t>((fd.dwFileAttributes & kStoredAttributes) | (isFolder ? 0x10 : 0));
    it.meta.dosTime = DosTimeOf(fd.ftLastWriteTime);
    // The two 32-bit halves make the 64-bit size.
    it.meta.size = (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    it.meta.osId = 'W';
    items_.push_back(it);
  }

  const Switches& sw_;
  std::string archiveFull_;
  Report& r_;
  bool fullPathMode_ = false;
  std::vector<Item> items_;
  std::set<std::string> keys_;
  // A multimap, since two different files can share a folded name.
  std::multimap<std::string, size_t> byKey_;  // folded stored name -> index in items_
};

// Writes the entries of the new archive and turns each failure into a report.
class Packer {
 public:
  Packer(const Switches& sw, Report& r) : sw_(sw), r_(r) {}

  // Copies the old archive's entries before the new ones; replaced names and links are left out,
  // and any fault in the old archive stops the update.
  bool Carry(const std::string& archivePath, lha::Writer& w, const std::set<std::string>& replaced) {
    ArchiveIn old;
    if (!OpenArchive(archivePath, old, r_)) return false;
    FileSource src(old.file.get(), old.start);
    lha::Reader reader(src);
    lha::Entry e;
    lha::Status st;
    while ((st = reader.Next(e)) == lha::Status::Ok) {
      if (replaced.count(FoldedName(e.path)) || e.isSymlink) {
        st = reader.Skip();
      } else if (e.isDirectory) {
        st = reader.Skip();
        // A folder entry is re-added only after its data was skipped without error.
        if (st == lha::Status::Ok && !Added(w.AddDirectory(e), e.path)) return false;
      } else {
        // Decoded to a scratch file and packed again: the codec writes whole entries only.
        ScratchFile scratch;
        // The scratch file is made in the archive's folder.
        if (!scratch.Create(FolderOf(archivePath), r_)) return false;
        FileSink sink(scratch.handle());
        st = reader.Extract(sink);
        if (st == lha::Status::WriteError) {
          r_.Fail(WriteFailureCode(sink.error()), CallFailed("scratch file", "WriteFile", sink.error()));
          return false;
        }
        // Any other decode failure ends the loop and is reported below as a fault of the old
        // archive.
        if (st == lha::Status::Ok) {
          FileSource data(scratch.handle());
          // The scratch file is read again from its start.
          if (!data.Rewind() || !Added(w.AddFile(e, data, CodecMethod(sw_.method)), e.path)) return false;
        }
      }
      if (st != lha::Status::Ok) break;
    }
    if (st != lha::Status::End) {
      int code = CodeOfStatus(st);
      r_.Fail(code, std::string(ResultText(code)) + " in the existing archive " + old.path + "; left as it was");
      return false;
    }
    return true;
  }

  bool AddNew(lha::Writer& w, const std::vector<Item>& items) {
    for (const Item& it : items) {
      if (it.meta.isDirectory) {
        if (!Added(w.AddDirectory(it.meta), it.meta.path)) return false;
        ++folders_;
        continue;
      }
      // FILE_SHARE_WRITE lets a file that another program holds open for writing still be read.
      File f(Sys().CreateFileA(it.source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
      if (!f.ok()) {
        // A file in use is left out and named; the rest of the backup still goes in.
        DWORD err = GetLastError();
        r_.Fail(kSourceUnreadable, CallFailed(it.source, "CreateFileA", err));
        continue;
      }
      FileSource file(f.get());
      EntryProgress progress(it.meta.path, it.meta.size);
      ProgressSource data(file, progress);
      lha::Status st = w.AddFile(it.meta, data, CodecMethod(sw_.method));
      // A stop requested through progress returns false, so RunPack never commits.
      if (progress.stopped()) return Stopped();
      if (st == lha::Status::ReadError) {
        r_.Fail(kSourceUnreadable, CallFailed(it.source, "ReadFile", file.error()));
        return false;
      }
      // Files too large for an entry are left out and named; packing goes on.
      if (st == lha::Status::TooLarge) {
        r_.Fail(kTooLarge, "4 GiB or more, left out: " + it.source);
        continue;
      }
      if (!Added(st, it.meta.path)) return false;
      ++files_;
      if (ReportEntryDone(it.meta.path, it.meta.size)) return Stopped();
    }
    return true;
  }

  bool Stopped() {
    r_.Fail(kCancelled, "stopped at the caller's request; nothing written");
    return false;
  }

  // With a watched sink its last error picks the code, so a full disk is told apart from other
  // write failures.
  bool Added(lha::Status st, const std::string& what) {
    if (st == lha::Status::Ok) return true;
    int code = CodeOfStatus(st, sink_ ? sink_->error() : 0);
    r_.Fail(code, std::string(ResultText(code)) + " while packing " + what);
    return false;
  }

  // Must be set before packing for write errors to carry the sink's error.
  void WatchSink(const FileSink* sink) { sink_ = sink; }
  int files() const { return files_; }
  int folders() const { return folders_; }

 private:
  const Switches& sw_;
  Report& r_;
  const FileSink* sink_ = nullptr;
  int files_ = 0, folders_ = 0;
};

}  // namespace

int RunPack(const CommandLine& cl, Report& r) {
  std::string archivePath = HasExtension(cl.archive) ? cl.archive : cl.archive + ".LZH";
  std::string archiveFull = FullPath(archivePath);
  std::string base;
  size_t first = 0;
  if (cl.args.size() >= 2 && EndsWithSeparator(cl.args[0])) {
    base = cl.args[0];
    first = 1;
  }
  Collector collect(cl.switches, archiveFull, r);
  for (size_t i = first; i < cl.args.size(); ++i) {
    const std::string& p = cl.args[i];
    // Absolute patterns are stored by full path.
    if (IsAbsolute(p)) {
      collect.AddPattern(FullPath(p), true, "");
      continue;
    }
    std::string prefix;
    std::string folder = FolderOf(p);
    // "x" gives the folder a last name to strip again: "a\.\b\*.c" gives "a\b\x", then prefix
    // "a\b\"; "..\*.c" is refused.
    if (!folder.empty() && RelativeTarget(folder + "x", prefix) != kOk) {
      r.Fail(kBadCommandLine, "a pattern relative to its folder may not climb out with \"..\": " + p);
      return r.code();
    }
    if (!prefix.empty()) prefix = FolderOf(prefix);
    collect.AddPattern(base + p, false, prefix);
  }
  // kNothingMatched is reported only when no earlier failure explains the empty list.
  if (collect.items().empty()) {
    if (r.code() == kOk) r.Fail(kNothingMatched, "no file matched; nothing written to " + archivePath);
    return r.code();
  }

  AtomicFile out;
  if (!out.Create(archivePath, r)) return r.code();
  FileSink sink(out.handle());
  lha::Writer w(sink);
  Packer packer(cl.switches, r);
  packer.WatchSink(&sink);
  // Carry runs only when an archive of that name already exists, so old entries come before new
  // ones.
  bool ok = (!Exists(archivePath) || packer.Carry(archivePath, w, collect.keys())) && packer.AddNew(w, collect.items());
  if (ok) ok = packer.Added(w.Finish(), archivePath);
  // Commit replaces the old archive only after Finish succeeded.
  if (!ok || !out.Commit(true, r)) return r.code();
  r.Summary(std::to_string(packer.files()) + " file(s) and " + std::to_string(packer.folders()) +
            " folder(s) packed into " + archivePath);
  return r.code();
}

}  // namespace unlha
