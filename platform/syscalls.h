// Every Win32 call of the program that can fail in the field goes through this table,
// so a test can make one fail for real: a registry key that cannot be opened, a copy
// that fails half way, a disk that fills up. Nothing above the platform layer calls
// these functions directly.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace quillet {

DWORD(WINAPI* FindFinalPathFunction())(HANDLE, LPSTR, DWORD, DWORD);

struct Win32Calls {
  // Files
  decltype(&::CreateFileA) CreateFileA = &::CreateFileA;
  decltype(&::ReadFile) ReadFile = &::ReadFile;
  decltype(&::WriteFile) WriteFile = &::WriteFile;
  decltype(&::SetFilePointer) SetFilePointer = &::SetFilePointer;
  decltype(&::CloseHandle) CloseHandle = &::CloseHandle;
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = &::GetFileInformationByHandle;
  // Where a handle really points; absent before Windows Vista (null then).
  using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  FinalPathFunction GetFinalPathNameByHandleA = FindFinalPathFunction();
  decltype(&::FindFirstFileA) FindFirstFileA = &::FindFirstFileA;
  decltype(&::FindNextFileA) FindNextFileA = &::FindNextFileA;
  decltype(&::FindClose) FindClose = &::FindClose;
  decltype(&::GetFileAttributesA) GetFileAttributesA = &::GetFileAttributesA;
  decltype(&::SetFileAttributesA) SetFileAttributesA = &::SetFileAttributesA;
  decltype(&::CopyFileA) CopyFileA = &::CopyFileA;
  decltype(&::DeleteFileA) DeleteFileA = &::DeleteFileA;
  decltype(&::MoveFileExA) MoveFileExA = &::MoveFileExA;
  decltype(&::SHFileOperationA) SHFileOperationA = &::SHFileOperationA;
  // Folders
  decltype(&::CreateDirectoryA) CreateDirectoryA = &::CreateDirectoryA;
  decltype(&::RemoveDirectoryA) RemoveDirectoryA = &::RemoveDirectoryA;
  decltype(&::GetTempPathA) GetTempPathA = &::GetTempPathA;
  decltype(&::GetCurrentDirectoryA) GetCurrentDirectoryA = &::GetCurrentDirectoryA;
  decltype(&::GetFullPathNameA) GetFullPathNameA = &::GetFullPathNameA;
  decltype(&::GetDiskFreeSpaceExA) GetDiskFreeSpaceExA = &::GetDiskFreeSpaceExA;
  // Registry
  decltype(&::RegOpenKeyExA) RegOpenKeyExA = &::RegOpenKeyExA;
  decltype(&::RegQueryValueExA) RegQueryValueExA = &::RegQueryValueExA;
  decltype(&::RegCloseKey) RegCloseKey = &::RegCloseKey;
  // INI files
  decltype(&::GetPrivateProfileStringA) GetPrivateProfileStringA = &::GetPrivateProfileStringA;
  // Libraries and the system
  decltype(&::LoadLibraryA) LoadLibraryA = &::LoadLibraryA;
  decltype(&::GetProcAddress) GetProcAddress = &::GetProcAddress;
  decltype(&::GetVersionExA) GetVersionExA = &::GetVersionExA;
  // The folder picker
  decltype(&::SHGetMalloc) SHGetMalloc = &::SHGetMalloc;
  decltype(&::SHBrowseForFolderA) SHBrowseForFolderA = &::SHBrowseForFolderA;
  decltype(&::SHGetPathFromIDListA) SHGetPathFromIDListA = &::SHGetPathFromIDListA;
};

// The table in use. Tests swap single entries and put the table back afterwards.
Win32Calls& Sys();

}  // namespace quillet
