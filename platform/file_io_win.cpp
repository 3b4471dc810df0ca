#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>

#include "platform/syscalls.h"

namespace quillet {

namespace {

void SetError(uint32_t* error, uint32_t value) {
  if (error) *error = value;
}

// Large transfers go in pieces that a DWORD always holds.
constexpr size_t kChunk = 1u << 30;

}  // namespace

FileHandle OpenFile(const Text& path, OpenMode mode, uint32_t* error) {
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::kRead: break;
    case OpenMode::kUpdate: access = GENERIC_READ | GENERIC_WRITE; break;
    case OpenMode::kCreate: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case OpenMode::kAppend: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
  }
  HANDLE h = Sys().CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetError(error, GetLastError());
    return FileHandle();
  }
  FileHandle file(h);
  if (mode == OpenMode::kAppend && Sys().SetFilePointer(h, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    SetError(error, GetLastError());
    return FileHandle();
  }
  return file;
}

size_t ReadUpTo(const FileHandle& file, void* data, size_t size, uint32_t* error) {
  auto* at = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min(size - done, kChunk));
    if (!Sys().ReadFile(file.get(), at + done, want, &got, nullptr)) {
      SetError(error, GetLastError());
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool WriteAll(const FileHandle& file, const void* data, size_t size, uint32_t* error) {
  const auto* at = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min(size - done, kChunk));
    if (!Sys().WriteFile(file.get(), at + done, want, &put, nullptr)) {
      SetError(error, GetLastError());
      return false;
    }
    if (put == 0) {
      SetError(error, ERROR_DISK_FULL);
      return false;
    }
    done += put;
  }
  return true;
}

}  // namespace quillet
