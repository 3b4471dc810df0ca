#include "platform/files.h"

#include <windows.h>

#include <vector>

#include "platform/file_handle.h"
#include "platform/syscalls.h"

namespace quillet {

uint32_t FileAttributes(const Text& path) { return Sys().GetFileAttributesA(path.c_str()); }

bool FolderExists(const Text& path) {
  uint32_t a = FileAttributes(path);
  return a != kNoAttributes && (a & kAttrDirectory);
}

bool FileExists(const Text& path) {
  uint32_t a = FileAttributes(path);
  return a != kNoAttributes && !(a & kAttrDirectory);
}

namespace {

// Paths joined by concatenation may hold "\\" inside (a folder prefix ending in "\"
// followed by a rest beginning with one): one level each, as Windows reads them.
Text CollapsedPath(const Text& path) {
  Text out;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    out += c;
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      out += path[++i];
      continue;
    }
    // A leading "\\" names a server and stays.
    if (c == '\\' && i >= 1)
      while (i + 1 < path.size() && path[i + 1] == '\\') ++i;
  }
  while (out.size() > 3 && out.back() == '\\' && IsCharacterBoundary(out, out.size() - 1)) out.pop_back();
  return out;
}

}  // namespace

bool ForceDirectories(const Text& given, uint32_t* error) {
  if (given.empty()) return false;
  const Text folder = CollapsedPath(given);
  if (FolderExists(folder)) return true;
  Text parent = FolderPart(folder);
  // A root, a bare drive or a text without separator has no parent to make first.
  if (!parent.empty() && parent != folder && !SamePath(parent, folder)) ForceDirectories(parent, nullptr);
  if (Sys().CreateDirectoryA(folder.c_str(), nullptr)) return true;
  uint32_t why = GetLastError();
  if (FolderExists(folder)) return true;  // made meanwhile by someone else
  if (error) *error = why;
  return false;
}

Text FullPath(const Text& path) {
  std::vector<char> buf(MAX_PATH);
  for (int tries = 0; tries < 2; ++tries) {
    DWORD n = Sys().GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    if (n == 0) return path;
    if (n < buf.size()) return Text(buf.data(), n);
    buf.resize(n + 1);
  }
  return path;
}

static Text WithoutFinalSeparator(Text path) {
  while (path.size() > 3 && FindLastChar(path, '\\') == path.size() - 1) path.pop_back();
  return path;
}

bool SamePath(const Text& a, const Text& b) {
  return EqualsIgnoringAsciiCase(WithoutFinalSeparator(FullPath(a)), WithoutFinalSeparator(FullPath(b)));
}

bool PathWithin(const Text& inner, const Text& outer) {
  if (inner.empty() || outer.empty()) return false;
  Text in = WithoutFinalSeparator(FullPath(inner));
  Text out = WithoutFinalSeparator(FullPath(outer));
  if (EqualsIgnoringAsciiCase(in, out)) return true;
  if (FindLastChar(out, '\\') != out.size() - 1) out += '\\';
  return in.size() > out.size() && EqualsIgnoringAsciiCase(in.substr(0, out.size()), out) &&
         IsCharacterBoundary(in, out.size());
}

DirectorySearch::DirectorySearch(const Text& pattern, uint32_t mask) : mask_(mask) {
  WIN32_FIND_DATAA data;
  HANDLE h = Sys().FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = h;
  found_ = Take(&data) || Next();
}

DirectorySearch::~DirectorySearch() {
  if (handle_) Sys().FindClose(static_cast<HANDLE>(handle_));
}

bool DirectorySearch::Take(const void* raw) {
  const auto& data = *static_cast<const WIN32_FIND_DATAA*>(raw);
  name_ = data.cFileName;
  attributes_ = data.dwFileAttributes;
  size_ = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  writeTime_ = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  const uint32_t special = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
  return (attributes_ & special & ~mask_) == 0;
}

bool DirectorySearch::Next() {
  WIN32_FIND_DATAA data;
  while (handle_ && Sys().FindNextFileA(static_cast<HANDLE>(handle_), &data)) {
    if (Take(&data)) return found_ = true;
  }
  name_.clear();
  attributes_ = 0;
  size_ = 0;
  writeTime_ = 0;
  return found_ = false;
}

namespace {

// Where a path really leads, as "C:\..." or "\\server\share\..."; empty when unknown.
// With `reading`, the name is opened as a reader that lets others read and write (as the
// archiver opens what it packs), and *reading tells whether that worked; without it no
// access is asked for, which any entry allows.
Text RealPath(const Text& path, bool* reading = nullptr) {
  auto final = Sys().GetFinalPathNameByHandleA;
  if (!final) return Text();
  FileHandle h;
  if (reading) {
    h = FileHandle(Sys().CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    *reading = static_cast<bool>(h);
  }
  if (!h)
    h = FileHandle(Sys().CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return Text();
  std::vector<char> buf(MAX_PATH);
  DWORD n = final(h.get(), buf.data(), static_cast<DWORD>(buf.size()), 0);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = final(h.get(), buf.data(), static_cast<DWORD>(buf.size()), 0);
  }
  if (n == 0 || n >= buf.size()) return Text();
  Text real(buf.data(), n);
  if (real.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + real.substr(7);
  if (real.compare(0, 4, "\\\\?\\") == 0) return real.substr(4);
  return real;
}

}  // namespace

LinkDetector::LinkDetector(const Text& folder) : folder_(folder) {}

LinkDetector::LinkDetector(const Text& folder, const Text& realFolder)
    : folder_(folder), asked_(!realFolder.empty()), realFolder_(realFolder) {}

bool LinkDetector::IsLink(const Text& name, uint32_t attributes, Text* real) const {
  return Judge(name, attributes, real, nullptr);
}

bool LinkDetector::IsLinkReading(const Text& name, uint32_t attributes, bool& readable) const {
  readable = false;
  return Judge(name, attributes, nullptr, &readable);
}

bool LinkDetector::Judge(const Text& name, uint32_t attributes, Text* real, bool* readable) const {
  if (real) real->clear();
  if (attributes & kAttrReparsePoint) return true;
  if (!asked_) {
    realFolder_ = WithoutFinalSeparator(RealPath(folder_));
    asked_ = true;
  }
  if (realFolder_.empty()) return false;
  Text found = RealPath(folder_ + "\\" + name, readable);
  // An entry that cannot be opened at all is no link we could follow either.
  if (found.empty()) return false;
  Text expected = realFolder_;
  if (FindLastChar(expected, '\\') != expected.size() - 1) expected += '\\';
  if (!EqualsIgnoringAsciiCase(found, expected + name)) return true;
  if (real) *real = std::move(found);
  return false;
}

uint32_t FileNameCount(const Text& path) {
  FileHandle h(Sys().CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !Sys().GetFileInformationByHandle(h.get(), &info)) return 0;
  return info.nNumberOfLinks;
}

bool IsLinkEntry(const Text& path) {
  const Text trimmed = WithoutFinalSeparator(path);
  const uint32_t attributes = FileAttributes(trimmed);
  if (attributes == kNoAttributes) return false;
  const Text name = FileNamePart(trimmed);
  // A drive's root has no folder to be judged from.
  if (name.empty()) return (attributes & kAttrReparsePoint) != 0;
  return LinkDetector(FolderPart(trimmed)).IsLink(name, attributes);
}

}  // namespace quillet
