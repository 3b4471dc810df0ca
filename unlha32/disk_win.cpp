/*
 * Carries out the folder, path and file helpers declared with it through the Win32 calls reached
 * by Sys(). MakeFolders walks a path part by part, asking CreateOne about each and remembering the
 * answers in KnownFolders. AtomicFile and ScratchFile both get their file from CreateTemporary:
 * the first renames it over the final name in Commit, the second deletes it when destroyed.
 * Failures go to the Report with a result code.
 */
#include "unlha32/disk.h"

#include <vector>

#include "unlha32/result.h"
#include "unlha32/sjis_path.h"
#include "unlha32/syscalls.h"
#include "unlha32/win_error.h"

namespace unlha {
namespace {

std::string WithSeparator(const std::string& folder) {
  return folder.empty() || EndsWithSeparator(folder) ? folder : folder + "\\";
}

// True for a folder already present (and not a link, when refuseLinks) or newly made; an existing
// file under the name fails with kCannotWrite.
bool CreateOne(const std::string& folder, bool refuseLinks, Report& r) {
  DWORD a = Attributes(folder);
  if (a == INVALID_FILE_ATTRIBUTES) {
    if (Sys().CreateDirectoryA(folder.c_str(), nullptr)) return true;
    DWORD err = GetLastError();
    if (IsFolder(folder)) return true;  // made meanwhile
    r.Fail(WriteFailureCode(err), CallFailed(folder, "CreateDirectoryA", err));
    return false;
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    r.Fail(kCannotWrite, "a file is in the way of the folder " + folder);
    return false;
  }
  if (refuseLinks && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    r.Fail(kUnsafePath, "a link is in the way, not followed: " + folder);
    return false;
  }
  return true;
}

// A new empty file with a unique name in folder, open for reading and writing. On failure
// nothing is left behind and path is empty. The name is made here and the file created
// with CREATE_NEW: one call where GetTempFileNameA and a second open take two.
bool CreateTemporary(const std::string& folder, DWORD attributes, std::string& path, File& file, Report& r) {
  static const char kHex[] = "0123456789ABCDEF";
  // Static and seeded from the tick count and process id, so successive calls continue from each
  // other and the starting name depends on time and process.
  static unsigned counter = GetTickCount() ^ (GetCurrentProcessId() << 8);
  std::string f = folder.empty() ? ".\\" : WithSeparator(folder);
  for (unsigned tries = 0; tries < 0x10000; ++tries) {
    // Only the low 16 bits name the file: n = 0x1A2B gives ~lh1A2B.tmp, and 0x10000 consecutive
    // tries reach every such name once.
    unsigned n = ++counter & 0xFFFF;
    std::string name = f + "~lh";
    for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 15];
    name += ".tmp";
    file = File(Sys().CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                                  nullptr));
    if (file.ok()) {
      path = name;
      return true;
    }
    DWORD err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      r.Fail(WriteFailureCode(err), CallFailed(name, "CreateFileA", err));
      return false;
    }
  }
  r.Fail(kCannotWrite, "no free temporary name in " + f);
  return false;
}

}  // namespace

DWORD Attributes(const std::string& path) { return Sys().GetFileAttributesA(path.c_str()); }

bool IsFolder(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameFile(const std::string& a, const std::string& b) {
  // Equal spellings need no look at the disk; otherwise both are opened and compared by volume
  // serial number and file index.
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* names[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    // Backup semantics open folders too; no access right is asked for, only the identity.
    File f(Sys().CreateFileA(names[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!f.ok() || !Sys().GetFileInformationByHandle(f.get(), &info[i])) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::string FullPath(const std::string& path) {
  std::vector<char> buf(MAX_PATH * 4);
  DWORD n = Sys().GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  // n at or above the buffer size is the length GetFullPathNameA needs, not a result; the path is
  // then returned unchanged.
  if (n == 0 || n >= buf.size()) return path;
  return std::string(buf.data(), n);
}

bool KnownFolders::Has(const std::string& folder, bool linksRefused) const {
  // The prefix keeps checks made with links refused apart from those with links allowed, so the
  // looser check never stands in for the stricter.
  return keys_.count((linksRefused ? "L" : "A") + FoldedName(folder)) != 0;
}

void KnownFolders::Add(const std::string& folder, bool linksRefused) {
  keys_.insert((linksRefused ? "L" : "A") + FoldedName(folder));
}

bool MakeFolders(const std::string& root, const std::string& relative, Report& r, bool refuseLinks,
                 KnownFolders* known) {
  auto one = [&](const std::string& folder, bool linksRefused) {
    if (known && known->Has(folder, linksRefused)) return true;
    if (!CreateOne(folder, linksRefused, r)) return false;
    if (known) known->Add(folder, linksRefused);
    return true;
  };
  std::string path;
  if (!root.empty()) {
    // The root is the caller's own choice: make it and its parents, links allowed.
    std::string full = FullPath(root);
    bool unc = full.compare(0, 2, "\\\\") == 0;
    size_t first = unc ? 2 : 1;  // the drive, or server and share, are never created
    std::vector<std::string> parts = SplitPath(full);
    path = unc ? "\\\\" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
      path += parts[i];
      if (i >= first && !one(path, false)) return false;
      path += "\\";
    }
  }
  for (const std::string& part : SplitPath(relative)) {
    // After the root loop path already ends in a separator; with no root it is empty and the first
    // part is used as given.
    path = WithSeparator(path) + part;
    if (!one(path, refuseLinks)) return false;
  }
  return true;
}

bool AtomicFile::Create(const std::string& finalPath, Report& r, DWORD attributes) {
  Discard();
  final_ = finalPath;
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return CreateTemporary(FolderOf(finalPath), attributes ? attributes : FILE_ATTRIBUTE_NORMAL, temp_, file_, r);
}

bool AtomicFile::Commit(bool replace, Report& r) {
  // A failed close reports the error and deletes the temporary file, leaving finalPath untouched.
  if (!file_.Close()) {
    DWORD err = GetLastError();
    r.Fail(WriteFailureCode(err), CallFailed(temp_, "CloseHandle", err));
    Discard();
    return false;
  }
  const char* src = temp_.c_str();
  const char* dst = final_.c_str();
  bool moved;
  if (!replace) {
    moved = Sys().MoveFileA(src, dst) != FALSE;
  } else {
    moved = Sys().MoveFileExA(src, dst, MOVEFILE_REPLACE_EXISTING) != FALSE;
    // The error is saved before Attributes runs, as that call can change the last error.
    DWORD err = moved ? 0 : GetLastError();
    // A read-only file in the way, or Windows 9x: clear the flag, then try again. Looked
    // at only then: a look at the final name costs as much as the rename itself.
    DWORD a = moved ? INVALID_FILE_ATTRIBUTES : Attributes(final_);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
      Sys().SetFileAttributesA(dst, a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
      // With ERROR_CALL_NOT_IMPLEMENTED no second MoveFileExA is tried; the flag stays cleared for
      // the fallback below.
      if (err != ERROR_CALL_NOT_IMPLEMENTED) {
        moved = Sys().MoveFileExA(src, dst, MOVEFILE_REPLACE_EXISTING) != FALSE;
        err = moved ? 0 : GetLastError();
      }
    }
    // Restores the rename's error, which the later GetLastError calls read, over whatever
    // SetFileAttributesA left.
    SetLastError(err);
    if (!moved && err == ERROR_CALL_NOT_IMPLEMENTED) {
      // Windows 9x has no MoveFileEx: move the old file aside, then the new one in.
      std::string aside = temp_ + ".old";
      if (!Exists(final_)) {
        moved = Sys().MoveFileA(src, dst) != FALSE;
      } else if (Sys().MoveFileA(dst, aside.c_str())) {
        moved = Sys().MoveFileA(src, dst) != FALSE;
        DWORD err = GetLastError();
        if (moved)
          Sys().DeleteFileA(aside.c_str());
        else
          Sys().MoveFileA(aside.c_str(), dst);
        SetLastError(err);
      }
    }
  }
  if (!moved) {
    DWORD err = GetLastError();
    // kFileExists only when not replacing and the name was taken; every other failure is
    // kCannotWrite.
    int code = !replace && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) ? kFileExists : kCannotWrite;
    r.Fail(code, CallFailed(final_, "MoveFileA", err));
    Discard();
    return false;
  }
  // Cleared so that Discard, which the destructor runs, deletes nothing by that name.
  temp_.clear();
  return true;
}

void AtomicFile::Discard() {
  file_.Close();
  if (!temp_.empty()) Sys().DeleteFileA(temp_.c_str());
  temp_.clear();
}

ScratchFile::~ScratchFile() {
  file_.Close();
  if (!path_.empty()) Sys().DeleteFileA(path_.c_str());
}

bool ScratchFile::Create(const std::string& folder, Report& r) {
  return CreateTemporary(folder, FILE_ATTRIBUTE_TEMPORARY, path_, file_, r);
}

void SetDosTime(HANDLE h, uint32_t dosTime) {
  FILETIME local, utc;
  // The date is the high 16 bits and the time the low; read as local time, it is turned into UTC
  // before being set.
  if (dosTime != 0 &&
      DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFF), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    Sys().SetFileTime(h, nullptr, nullptr, &utc);
}

uint32_t DosTimeOf(const FILETIME& lastWrite) {
  FILETIME local;
  WORD date = 0, time = 0;
  // 0 on any failure, such as a time FileTimeToDosDateTime cannot express, which SetDosTime then
  // leaves alone.
  if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
  return (static_cast<uint32_t>(date) << 16) | time;
}

}  // namespace unlha
