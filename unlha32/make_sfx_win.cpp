/*
 * Wraps an existing archive in a self-extracting program. The archive is opened and walked end to
 * end first, the output folder is the first argument or the archive's own folder, and the program
 * is named after the archive with ".exe". LayOutSfx supplies a head and a tail for the archive's
 * size; the head, the archive bytes from in.start onward and the tail are streamed into an
 * AtomicFile, which takes the final name only on Commit.
 */
#include "unlha32/make_sfx.h"

#include <vector>

#include "unlha32/archive_in.h"
#include "unlha32/disk.h"
#include "unlha32/result.h"
#include "unlha32/sfx_layout.h"
#include "unlha32/sfx_stub.h"
#include "unlha32/sjis_path.h"
#include "unlha32/syscalls.h"
#include "unlha32/win_error.h"

namespace unlha {
namespace {

// "data.v2.lzh" gives "data.v2"; a name with no dot comes back unchanged.
std::string WithoutExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Walks every header and skips every entry's data: a damaged archive is not wrapped.
bool Verify(ArchiveIn& in, Report& r) {
  FileSource src(in.file.get(), in.start);
  lha::Reader reader(src);
  lha::Entry e;
  lha::Status st;
  while ((st = reader.Next(e)) == lha::Status::Ok)
    if ((st = reader.Skip()) != lha::Status::Ok) break;
  if (st != lha::Status::End) {
    int code = CodeOfStatus(st);
    r.Fail(code, std::string(ResultText(code)) + ": " + in.path);
    return false;
  }
  // The walk moved the file pointer; this puts it back at the archive's start.
  if (!SeekTo(in.file.get(), in.start)) {
    r.Fail(kArchiveUnreadable, CallFailed(in.path, "SetFilePointer", GetLastError()));
    return false;
  }
  return true;
}

}  // namespace

int RunMakeSfx(const CommandLine& cl, Report& r) {
  ArchiveIn in;
  if (!OpenArchive(cl.archive, in, r) || !Verify(in, r)) return r.code();
  // With no argument the program is written beside the archive.
  std::string folder = cl.args.empty() ? FolderOf(in.path) : cl.args[0];
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += '\\';
  if (!folder.empty() && !IsFolder(folder)) {
    r.Fail(kCannotWrite, "no such folder: " + folder);
    return r.code();
  }
  // Archive "D:\a\data.lzh" with folder "E:\out" gives "E:\out\data.exe".
  std::string target = folder + WithoutExtension(NameOf(in.path)) + ".exe";
  if (Exists(target) && !cl.switches.overwrite) {
    r.Fail(kFileExists, "exists, not overwritten (-y1 overwrites): " + target);
    return r.code();
  }
  DWORD high = 0;
  // INVALID_FILE_SIZE can also be a valid low half of a large size, so only a changed last error
  // means failure.
  SetLastError(NO_ERROR);
  DWORD low = Sys().GetFileSize(in.file.get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    r.Fail(kArchiveUnreadable, CallFailed(in.path, "GetFileSize", GetLastError()));
    return r.code();
  }
  // Bytes before in.start are not counted: a 10,000-byte file whose archive starts at 2,000 gives
  // 8,000.
  unsigned long long archiveSize = ((static_cast<unsigned long long>(high) << 32) | low) - in.start;
  SfxLayout layout;
  if (!LayOutSfx(kSfxStub, kSfxStubSize, archiveSize, kSfxTag, layout)) {
    r.Fail(kTooLarge, "too large for a self-extracting program: " + in.path);
    return r.code();
  }
  AtomicFile out;
  if (!out.Create(target, r)) return r.code();
  FileSink sink(out.handle());
  FileSource src(in.file.get(), in.start);
  bool ok = sink.Write(layout.head.data(), layout.head.size());
  // The archive is copied through a 64 KiB buffer; a negative read is an error, zero the end.
  std::vector<uint8_t> buf(64 * 1024);
  while (ok) {
    long long n = src.Read(buf.data(), buf.size());
    if (n < 0) {
      r.Fail(kArchiveUnreadable, CallFailed(in.path, "ReadFile", src.error()));
      return r.code();
    }
    if (n == 0) break;
    ok = sink.Write(buf.data(), static_cast<size_t>(n));
  }
  if (ok) ok = sink.Write(layout.tail.data(), layout.tail.size());
  if (!ok) {
    r.Fail(WriteFailureCode(sink.error()), CallFailed(target, "WriteFile", sink.error()));
    return r.code();
  }
  // Commit replaces an existing target only when -y1 was given.
  if (!out.Commit(cl.switches.overwrite, r)) return r.code();
  r.Summary("self-extracting program written: " + target);
  return r.code();
}

}  // namespace unlha
