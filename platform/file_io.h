// Whole-file reads and writes through the Win32 table, for the program's own small
// files (settings, logs). Each returns the Windows error of the call that failed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/file_handle.h"
#include "platform/text.h"

namespace quillet {

enum class OpenMode {
  kRead,          // an existing file, for reading
  kUpdate,        // an existing file, for reading and writing from its start
  kCreate,        // a new or emptied file, for writing
  kAppend,        // a new or existing file, written at its end
};

// An open file, or an empty handle with *error set.
FileHandle OpenFile(const Text& path, OpenMode mode, uint32_t* error = nullptr);
// Reads until `size` bytes are in or the file ends; returns how many came in.
size_t ReadUpTo(const FileHandle& file, void* data, size_t size, uint32_t* error = nullptr);
// Writes every byte; false (with *error) when the disk took fewer.
bool WriteAll(const FileHandle& file, const void* data, size_t size, uint32_t* error = nullptr);

}  // namespace quillet
