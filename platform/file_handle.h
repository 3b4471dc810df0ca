// A file handle that closes itself through the Win32 table.
#pragma once
#include <windows.h>

#include "platform/syscalls.h"

namespace quillet {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  FileHandle& operator=(FileHandle&& o) noexcept {
    if (this != &o) {
      Close();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }

  explicit operator bool() const { return h_ != nullptr; }
  HANDLE get() const { return h_; }
  // Closes now; false when closing failed (the last buffered write did not reach the disk).
  bool Close() {
    bool ok = true;
    if (h_) ok = Sys().CloseHandle(h_) != FALSE;
    h_ = nullptr;
    return ok;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace quillet
