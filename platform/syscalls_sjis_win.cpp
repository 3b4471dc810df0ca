#include "platform/syscalls_sjis.h"

#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "sjis/found_name.h"

namespace quillet {

namespace {

void ToNarrowFindData(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  a->dwReserved0 = w.dwReserved0;
  a->dwReserved1 = w.dwReserved1;
  // A character 932 cannot hold shows as <U+XXXX>, and a name too long for the field is
  // marked rather than cut: the file is reported by a name a user can read, and never
  // read or written under a mangled or shortened one.
  sjis::CopyFoundName(w.cFileName, a->cFileName, sizeof a->cFileName);
  sjis::CopyFoundName(w.cAlternateFileName, a->cAlternateFileName, sizeof a->cAlternateFileName);
}

// A path Windows gives back, in Shift-JIS; false (ERROR_INVALID_NAME) when 932 cannot
// hold it: no name of ours would reach that place, and a look-alike could name another.
bool NarrowPath(const std::wstring& wide, Text& out) {
  if (sjis::FromWide(wide, out)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

// The A convention for a path given back: the length without its zero when it fits,
// otherwise the room it needs with its zero.
DWORD GiveBack(const Text& text, DWORD room, LPSTR buffer) {
  if (text.size() + 1 > room) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// A list of names each ending in a zero, the list ending in a second zero.
bool WideList(LPCSTR list, std::wstring& wide) {
  wide.clear();
  if (!list) return true;
  std::wstring one;
  for (const char* at = list; *at; at += std::strlen(at) + 1) {
    if (!WideName(at, one)) return false;
    wide += one + L'\0';
  }
  wide += L'\0';
  return true;
}

// An optional name: absent stays absent.
bool OptionalName(LPCSTR name, std::wstring& wide) {
  wide.clear();
  return !name || WideName(name, wide);
}

const wchar_t* OrNull(const std::wstring& s, LPCSTR original) { return original ? s.c_str() : nullptr; }

}  // namespace

HANDLE WINAPI SjisCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                             DWORD flags, HANDLE templateFile) {
  std::wstring wide;
  if (!WideName(name, wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), access, share, security, disposition, flags, templateFile);
}

HANDLE WINAPI SjisFindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::wstring wide;
  if (!WideName(pattern, wide)) return INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW w;
  HANDLE h = FindFirstFileW(wide.c_str(), &w);
  if (h != INVALID_HANDLE_VALUE) ToNarrowFindData(w, data);
  return h;
}

BOOL WINAPI SjisFindNextFile(HANDLE h, LPWIN32_FIND_DATAA data) {
  WIN32_FIND_DATAW w;
  if (!FindNextFileW(h, &w)) return FALSE;
  ToNarrowFindData(w, data);
  return TRUE;
}

DWORD WINAPI SjisGetFileAttributes(LPCSTR name) {
  std::wstring wide;
  return WideName(name, wide) ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI SjisSetFileAttributes(LPCSTR name, DWORD attributes) {
  std::wstring wide;
  return WideName(name, wide) && SetFileAttributesW(wide.c_str(), attributes);
}

BOOL WINAPI SjisCopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::wstring source, target;
  return WideName(from, source) && WideName(to, target) && CopyFileW(source.c_str(), target.c_str(), failIfExists);
}

BOOL WINAPI SjisDeleteFile(LPCSTR name) {
  std::wstring wide;
  return WideName(name, wide) && DeleteFileW(wide.c_str());
}

BOOL WINAPI SjisMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  std::wstring source, target;
  if (!WideName(from, source) || !OptionalName(to, target)) return FALSE;
  return MoveFileExW(source.c_str(), OrNull(target, to), flags);
}

int WINAPI SjisSHFileOperation(LPSHFILEOPSTRUCTA op) {
  std::wstring from, to;
  if (!WideList(op->pFrom, from) || !WideList(op->pTo, to)) return ERROR_INVALID_NAME;
  std::wstring title = op->lpszProgressTitle ? Wide(op->lpszProgressTitle) : std::wstring();
  SHFILEOPSTRUCTW w = {};
  w.hwnd = op->hwnd;
  w.wFunc = op->wFunc;
  w.pFrom = OrNull(from, op->pFrom);
  w.pTo = OrNull(to, op->pTo);
  w.fFlags = op->fFlags;
  w.lpszProgressTitle = OrNull(title, op->lpszProgressTitle);
  int result = SHFileOperationW(&w);
  op->fAnyOperationsAborted = w.fAnyOperationsAborted;
  op->hNameMappings = w.hNameMappings;
  return result;
}

BOOL WINAPI SjisCreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  std::wstring wide;
  return WideName(name, wide) && CreateDirectoryW(wide.c_str(), security);
}

BOOL WINAPI SjisRemoveDirectory(LPCSTR name) {
  std::wstring wide;
  return WideName(name, wide) && RemoveDirectoryW(wide.c_str());
}

DWORD WINAPI SjisGetTempPath(DWORD room, LPSTR buffer) {
  wchar_t path[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, path);
  Text narrow;
  if (n == 0 || n > MAX_PATH + 1 || !NarrowPath(std::wstring(path, n), narrow)) return 0;
  return GiveBack(narrow, room, buffer);
}

DWORD WINAPI SjisGetCurrentDirectory(DWORD room, LPSTR buffer) {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return 0;
  std::wstring path(n, L'\0');
  n = GetCurrentDirectoryW(n, path.data());
  path.resize(n);
  Text narrow;
  return NarrowPath(path, narrow) ? GiveBack(narrow, room, buffer) : 0;
}

DWORD WINAPI SjisGetFullPathName(LPCSTR name, DWORD room, LPSTR buffer, LPSTR* filePart) {
  std::wstring wide;
  if (!WideName(name, wide)) return 0;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return 0;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  Text narrow;
  if (!NarrowPath(full, narrow)) return 0;
  DWORD result = GiveBack(narrow, room, buffer);
  if (filePart && result < room) {
    size_t cut = FindLastChar(narrow, '\\');
    *filePart = (cut == Text::npos || cut + 1 == narrow.size()) ? nullptr : buffer + cut + 1;
  }
  return result;
}

BOOL WINAPI SjisGetDiskFreeSpaceEx(LPCSTR root, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                   PULARGE_INTEGER free) {
  std::wstring wide;
  if (!OptionalName(root, wide)) return FALSE;
  return GetDiskFreeSpaceExW(OrNull(wide, root), available, total, free);
}

// INI files carry no code page: Windows reads one without a byte order mark in the
// system's code page. A Japanese program's file holds Shift-JIS bytes, so its section,
// key and value are matched and returned as the bytes the file holds (decoded and
// encoded again with the system's code page, which gives them back unchanged), while
// the file's own name is a path like any other.
DWORD WINAPI SjisGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD room,
                                         LPCSTR file) {
  if (room == 0) return 0;
  auto asFileBytes = [](LPCSTR text) {
    std::wstring wide;
    if (!text || !*text) return wide;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
  };
  std::wstring wSection = asFileBytes(section), wKey = asFileBytes(key), wFallback = asFileBytes(fallback);
  std::wstring wFile;
  if (!OptionalName(file, wFile)) {
    buffer[0] = '\0';
    return 0;
  }
  std::vector<wchar_t> value(room);
  DWORD n = GetPrivateProfileStringW(OrNull(wSection, section), OrNull(wKey, key), OrNull(wFallback, fallback),
                                     value.data(), room, OrNull(wFile, file));
  Text bytes;
  if (n > 0) {
    int size = WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(n), bytes.data(), size, nullptr, nullptr);
  }
  // Cut to the room between characters, as the A function would.
  size_t keep = bytes.size();
  if (keep > room - 1) {
    keep = room - 1;
    while (keep > 0 && !IsCharacterBoundary(bytes, keep)) --keep;
  }
  std::memcpy(buffer, bytes.data(), keep);
  buffer[keep] = '\0';
  return static_cast<DWORD>(keep);
}

HMODULE WINAPI SjisLoadLibrary(LPCSTR name) {
  std::wstring wide;
  return WideName(name, wide) ? LoadLibraryW(wide.c_str()) : nullptr;
}

PIDLIST_ABSOLUTE WINAPI SjisSHBrowseForFolder(LPBROWSEINFOA info) {
  std::wstring title = info->lpszTitle ? Wide(info->lpszTitle) : std::wstring();
  wchar_t display[MAX_PATH] = L"";
  BROWSEINFOW w = {};
  w.hwndOwner = info->hwndOwner;
  w.pidlRoot = info->pidlRoot;
  w.pszDisplayName = display;
  w.lpszTitle = OrNull(title, info->lpszTitle);
  w.ulFlags = info->ulFlags;
  w.lpfn = info->lpfn;
  w.lParam = info->lParam;
  w.iImage = info->iImage;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&w);
  // Only shown: escaped where need be, and cut between characters.
  if (info->pszDisplayName) sjis::CopyFoundName(display, info->pszDisplayName, MAX_PATH);
  info->iImage = w.iImage;
  return item;
}

BOOL WINAPI SjisSHGetPathFromIDList(PCIDLIST_ABSOLUTE item, LPSTR path) {
  wchar_t wide[MAX_PATH] = L"";
  if (!SHGetPathFromIDListW(item, wide)) return FALSE;
  Text narrow;
  if (!NarrowPath(wide, narrow)) return FALSE;
  // A path of double-byte characters can outgrow the A form's MAX_PATH bytes: refused
  // whole, never cut to the name of another folder.
  if (narrow.size() + 1 > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  std::memcpy(path, narrow.c_str(), narrow.size() + 1);
  return TRUE;
}

DWORD WINAPI SjisGetFinalPathNameByHandle(HANDLE file, LPSTR buffer, DWORD room, DWORD flags) {
  using Function = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const auto final = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (!final) return 0;
  DWORD n = final(file, nullptr, 0, flags);
  if (n == 0) return 0;
  std::wstring path(n, L'\0');
  n = final(file, path.data(), n, flags);
  if (n == 0 || n >= path.size()) return 0;
  path.resize(n);
  Text narrow;
  return NarrowPath(path, narrow) ? GiveBack(narrow, room, buffer) : 0;
}

BOOL WINAPI SjisCreateHardLink(LPCSTR link, LPCSTR existing, LPSECURITY_ATTRIBUTES security) {
  using Function = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPSECURITY_ATTRIBUTES);
  static const auto create = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateHardLinkW")));
  if (!create) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  std::wstring wideLink, wideExisting;
  return WideName(link, wideLink) && WideName(existing, wideExisting) &&
         create(wideLink.c_str(), wideExisting.c_str(), security);
}

}  // namespace quillet
