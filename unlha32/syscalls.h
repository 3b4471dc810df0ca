// Every Win32 call of the library that can fail in the field goes through this table,
// so a test can make one fail for real: a full disk after N bytes, a folder that cannot
// be created, a rename that is refused. Nothing else calls these functions directly.
#pragma once
#include <windows.h>

namespace unlha {

// The name calls keep their A-style form, so tests swap them as before; by default they
// take and give Shift-JIS and call the wide functions, so a Japanese name is right on a
// system of any code page. A name that is no Shift-JIS fails with ERROR_INVALID_NAME; a
// name found on disk that Shift-JIS cannot hold comes back escaped (see code_page.h).
HANDLE WINAPI CreateFileSjis(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
BOOL WINAPI CreateDirectorySjis(LPCSTR, LPSECURITY_ATTRIBUTES);
BOOL WINAPI DeleteFileSjis(LPCSTR);
BOOL WINAPI MoveFileSjis(LPCSTR, LPCSTR);
BOOL WINAPI MoveFileExSjis(LPCSTR, LPCSTR, DWORD);
DWORD WINAPI GetFileAttributesSjis(LPCSTR);
BOOL WINAPI SetFileAttributesSjis(LPCSTR, DWORD);
HANDLE WINAPI FindFirstFileSjis(LPCSTR, LPWIN32_FIND_DATAA);
BOOL WINAPI FindNextFileSjis(HANDLE, LPWIN32_FIND_DATAA);
DWORD WINAPI GetFullPathNameSjis(LPCSTR, DWORD, LPSTR, LPSTR*);

struct Syscalls {
  decltype(&::CreateFileA) CreateFileA = &CreateFileSjis;
  decltype(&::ReadFile) ReadFile = &::ReadFile;
  decltype(&::WriteFile) WriteFile = &::WriteFile;
  decltype(&::SetFilePointer) SetFilePointer = &::SetFilePointer;
  decltype(&::CloseHandle) CloseHandle = &::CloseHandle;
  decltype(&::GetFileSize) GetFileSize = &::GetFileSize;
  decltype(&::CreateDirectoryA) CreateDirectoryA = &CreateDirectorySjis;
  decltype(&::DeleteFileA) DeleteFileA = &DeleteFileSjis;
  decltype(&::MoveFileA) MoveFileA = &MoveFileSjis;
  decltype(&::MoveFileExA) MoveFileExA = &MoveFileExSjis;
  decltype(&::GetFileAttributesA) GetFileAttributesA = &GetFileAttributesSjis;
  decltype(&::SetFileAttributesA) SetFileAttributesA = &SetFileAttributesSjis;
  decltype(&::SetFileTime) SetFileTime = &::SetFileTime;
  decltype(&::FindFirstFileA) FindFirstFileA = &FindFirstFileSjis;
  decltype(&::FindNextFileA) FindNextFileA = &FindNextFileSjis;
  decltype(&::GetFullPathNameA) GetFullPathNameA = &GetFullPathNameSjis;
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = &::GetFileInformationByHandle;
};

// The table in use. Tests swap single entries and restore them afterwards.
Syscalls& Sys();

}  // namespace unlha
