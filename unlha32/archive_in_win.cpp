#include "unlha32/archive_in.h"

#include <vector>

#include "unlha32/disk.h"
#include "unlha32/result.h"
#include "unlha32/sfx_layout.h"
#include "unlha32/sjis_path.h"
#include "unlha32/syscalls.h"
#include "unlha32/win_error.h"

namespace unlha {
namespace {
// How far a self-extracting program is searched for its archive, from where it should be.
constexpr size_t kScanLimit = 256 * 1024;  // bytes

bool HasExtension(const std::string& path) { return NameOf(path).find('.') != std::string::npos; }

bool NamedCom(const std::string& path) {
  std::string name = NameOf(path);
  return name.size() > 4 && SameName(name.substr(name.size() - 4), ".com");
}

// Up to buf.size() bytes from offset at; the count read, or -1 with the error in src.
long long ReadAt(HANDLE h, unsigned long long at, std::vector<uint8_t>& buf, FileSource& src) {
  if (!SeekTo(h, at)) return -1;
  size_t got = 0;
  while (got < buf.size()) {
    long long n = src.Read(buf.data() + got, buf.size() - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long long>(got);
}

// An end marker in the first byte is an empty archive only when nothing but padding follows;
// otherwise it is a first header whose size was lost, and the entries behind it would vanish.
bool EmptyArchive(const std::vector<uint8_t>& buf, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (buf[i] != 0 && buf[i] != 0x1A) return false;
  return true;
}

// Where the first header is. A file that is no program starts with it. In a program it is
// where the program ends: behind our own stub's tag, or at the end of the image the
// program's headers describe, past zero padding or another tool's data that shows
// nothing of a header; only a program whose headers tell nothing (a .com) is searched
// for it. No header found is ever checked for soundness here, and none is passed over:
// a damaged first one is the Reader's to report, never a reason to take a later or a
// nested one for the start.
enum class Where { Found, None, Damaged, ReadFailed };
Where LocateStart(HANDLE h, const std::vector<uint8_t>& head, size_t got, bool namedCom, unsigned long long& start,
                  bool& ours, FileSource& src) {
  ours = false;
  start = 0;
  if (got == 0) return Where::None;
  if (!lha::IsProgram(head.data(), got) && !namedCom)
    return head[0] != 0 || EmptyArchive(head, got) ? Where::Found : Where::Damaged;
  long long at = ArchiveOffsetOfOurSfx(head.data(), got, kSfxTag);
  if (at >= 0) {
    ours = true;
    start = static_cast<unsigned long long>(at);
    return static_cast<size_t>(at) < got && head[static_cast<size_t>(at)] == 0 ? Where::Damaged : Where::Found;
  }
  long long end = lha::ProgramImageEnd(head.data(), got);
  if (end < 0) {
    long long first = lha::FindArchiveStart(head.data(), got);
    if (first < 0) return Where::None;
    start = static_cast<unsigned long long>(first);
    // A method id before it: a first header with a damaged level, or the program's own
    // text. Which one cannot be told, and a wrong guess would drop an entry unnoticed.
    long long id = lha::FindMethodId(head.data(), static_cast<size_t>(first) + 6);
    return id >= 0 && id < first ? Where::Damaged : Where::Found;
  }
  std::vector<uint8_t> window(kScanLimit);
  long long n = ReadAt(h, static_cast<unsigned long long>(end), window, src);
  if (n < 0) return Where::ReadFailed;
  size_t behind = 0;
  switch (lha::FindAppendedArchive(window.data(), static_cast<size_t>(n), behind)) {
    case lha::Appended::None: return Where::None;
    case lha::Appended::Damaged: return Where::Damaged;
    case lha::Appended::Archive: break;
  }
  start = static_cast<unsigned long long>(end) + behind;
  return Where::Found;
}

}  // namespace

// Spelled out byte by byte in the stub's sources too; kept free of any LHA method id.
const char kSfxTag[] = "QuilletSfx:direct-paths:1";

int CodeOfStatus(lha::Status s, unsigned long writeError) {
  switch (s) {
    case lha::Status::Ok:
    case lha::Status::End: return kOk;
    case lha::Status::BadHeader: return kNotAnArchive;
    case lha::Status::HeaderCrc: return kHeaderCrc;
    case lha::Status::DataCrc: return kDataCrc;
    case lha::Status::Truncated: return kTruncated;
    case lha::Status::UnknownMethod: return kUnknownMethod;
    case lha::Status::ReadError: return kArchiveUnreadable;
    case lha::Status::WriteError: return WriteFailureCode(writeError ? writeError : ERROR_WRITE_FAULT);
    case lha::Status::TooLarge: return kTooLarge;
  }
  return kInternal;
}

bool OpenArchive(const std::string& name, ArchiveIn& out, Report& r) {
  std::string path = name;
  if (!Exists(path) && !HasExtension(path)) path += ".LZH";
  File f(Sys().CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) {
    DWORD err = GetLastError();
    bool missing = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME;
    r.Fail(missing ? kArchiveMissing : kArchiveUnreadable, CallFailed(path, "CreateFileA", err));
    return false;
  }
  std::vector<uint8_t> head(kScanLimit);
  FileSource src(f.get());
  long long got = ReadAt(f.get(), 0, head, src);
  unsigned long long start = 0;
  bool ours = false;
  Where where = got < 0 ? Where::ReadFailed
                        : LocateStart(f.get(), head, static_cast<size_t>(got), NamedCom(path), start, ours, src);
  if (where == Where::ReadFailed) {
    r.Fail(kArchiveUnreadable, CallFailed(path, "ReadFile", src.error() ? src.error() : GetLastError()));
    return false;
  }
  if (where == Where::None) {
    r.Fail(kNotAnArchive, "not an LHA archive: " + path);
    return false;
  }
  if (where == Where::Damaged) {
    r.Fail(kNotAnArchive, "not an LHA archive, or its first header is damaged: " + path);
    return false;
  }
  if (!SeekTo(f.get(), start)) {
    r.Fail(kArchiveUnreadable, CallFailed(path, "SetFilePointer", GetLastError()));
    return false;
  }
  out.ourSfx = ours;
  out.file = std::move(f);
  out.path = path;
  out.start = start;
  return true;
}

}  // namespace unlha
