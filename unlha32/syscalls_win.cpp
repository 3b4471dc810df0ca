/*
 * Gives the archiver Shift-JIS-named versions of Win32 file calls: each converts its names to
 * UTF-16 with sjis::ToWide and calls the wide API. A name that fails to convert makes the call
 * fail with ERROR_INVALID_NAME and the failure value of its wide counterpart. Find results and
 * full paths come back converted to Shift-JIS, and Sys hands out one shared Syscalls table.
 */
#include "unlha32/syscalls.h"

#include <string>

#include "sjis/found_name.h"
#include "unlha32/sjis_path.h"

namespace unlha {
namespace {

// A name that is no Shift-JIS text is refused rather than guessed at.
bool Wide(LPCSTR name, std::wstring& out) {
  // The byte length comes from lstrlenA, so name must be NUL-terminated.
  if (sjis::ToWide(name, lstrlenA(name), out)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

}  // namespace

HANDLE WINAPI CreateFileSjis(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                             DWORD flags, HANDLE model) {
  std::wstring w;
  // INVALID_HANDLE_VALUE is also what CreateFileW returns on failure, so callers test one value
  // either way.
  if (!Wide(name, w)) return INVALID_HANDLE_VALUE;
  return CreateFileW(w.c_str(), access, share, security, creation, flags, model);
}

BOOL WINAPI CreateDirectorySjis(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  std::wstring w;
  return Wide(name, w) && CreateDirectoryW(w.c_str(), security);
}

BOOL WINAPI DeleteFileSjis(LPCSTR name) {
  std::wstring w;
  return Wide(name, w) && DeleteFileW(w.c_str());
}

BOOL WINAPI MoveFileSjis(LPCSTR from, LPCSTR to) {
  std::wstring wf, wt;
  // Both names convert before MoveFileW runs; if either fails the move is never tried.
  return Wide(from, wf) && Wide(to, wt) && MoveFileW(wf.c_str(), wt.c_str());
}

BOOL WINAPI MoveFileExSjis(LPCSTR from, LPCSTR to, DWORD flags) {
  std::wstring wf, wt;
  // A null target stays null instead of being converted, as MoveFileExW accepts for some flags.
  if (!Wide(from, wf) || (to && !Wide(to, wt))) return FALSE;
  return MoveFileExW(wf.c_str(), to ? wt.c_str() : nullptr, flags);
}

DWORD WINAPI GetFileAttributesSjis(LPCSTR name) {
  std::wstring w;
  return Wide(name, w) ? GetFileAttributesW(w.c_str()) : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI SetFileAttributesSjis(LPCSTR name, DWORD attributes) {
  std::wstring w;
  return Wide(name, w) && SetFileAttributesW(w.c_str(), attributes);
}

namespace {

void FromWide(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  a->dwReserved0 = w.dwReserved0;
  a->dwReserved1 = w.dwReserved1;
  // A name Shift-JIS cannot hold comes back escaped, never as '?' or a near look-alike
  // that could open a different file.
  sjis::CopyFoundName(w.cFileName, a->cFileName, sizeof a->cFileName);
  sjis::CopyFoundName(w.cAlternateFileName, a->cAlternateFileName, sizeof a->cAlternateFileName);
}

}  // namespace

HANDLE WINAPI FindFirstFileSjis(LPCSTR pattern, LPWIN32_FIND_DATAA found) {
  std::wstring w;
  if (!Wide(pattern, w)) return INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW fw;
  HANDLE h = FindFirstFileW(w.c_str(), &fw);
  // found is written only on success; on failure it is left as it was.
  if (h != INVALID_HANDLE_VALUE) FromWide(fw, found);
  return h;
}

BOOL WINAPI FindNextFileSjis(HANDLE h, LPWIN32_FIND_DATAA found) {
  WIN32_FIND_DATAW fw;
  // On failure, such as the end of the listing, FindNextFileW's last error is left for the caller.
  if (!FindNextFileW(h, &fw)) return FALSE;
  FromWide(fw, found);
  return TRUE;
}

DWORD WINAPI GetFullPathNameSjis(LPCSTR name, DWORD room, LPSTR out, LPSTR* filePart) {
  std::wstring w;
  if (!Wide(name, w)) return 0;
  // A first call with no buffer returns the length needed, terminator included.
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return 0;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  // On success the count excludes the terminator, so it must be below the buffer size; a larger
  // count means the buffer was too small.
  if (n == 0 || n >= full.size()) return 0;
  std::string narrow;
  if (!sjis::FromWide(full.c_str(), n, narrow)) {
    // A folder above that Shift-JIS cannot name: no name of ours would reach it.
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // As with GetFullPathNameA, a short buffer gets the size needed with its terminator: a 4-byte
  // path with room 4 returns 5 and writes nothing.
  if (narrow.size() >= room) return static_cast<DWORD>(narrow.size() + 1);
  for (size_t i = 0; i < narrow.size(); ++i) out[i] = narrow[i];
  out[narrow.size()] = '\0';
  if (filePart) {
    // filePart points just past the last separator, or is null when none is found or nothing
    // follows it, as for C:\dir\.
    size_t last = LastSeparator(narrow);
    *filePart = last != std::string::npos && last + 1 < narrow.size() ? out + last + 1 : nullptr;
  }
  return static_cast<DWORD>(narrow.size());
}

Syscalls& Sys() {
  // A function-local table: the self-extracting stub runs no global constructors.
  static Syscalls table;
  return table;
}

}  // namespace unlha
