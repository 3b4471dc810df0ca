// Folder trees written and read back for the staging and tree tests.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace quillet {

// Every entry below `folder`: relative path -> "dir" or the file's content, with
// " [RHS]" after it for the read-only, hidden and system bits it carries.
inline void ListTree(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& out) {
  WIN32_FIND_DATAA data;
  HANDLE h = quillet::SjisFindFirstFile((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    std::string bits;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) bits += 'R';
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) bits += 'H';
    if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) bits += 'S';
    std::string shown = bits.empty() ? "" : " [" + bits + "]";
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[prefix + name] = "dir" + shown;
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ListTree(folder + "\\" + name, prefix + name + "\\", out);
    } else {
      out[prefix + name] = ReadBytes(folder + "\\" + name) + shown;
    }
  } while (quillet::SjisFindNextFile(h, &data));
  FindClose(h);
}

inline std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> out;
  ListTree(folder, "", out);
  return out;
}

// Writes a file, making its folders, and gives it attributes (0: none).
inline void PutFile(const std::string& path, const std::string& content, DWORD attributes = 0) {
  std::string folder = path.substr(0, path.find_last_of('\\'));
  for (size_t at = folder.find('\\', 3); ; at = folder.find('\\', at + 1)) {
    quillet::SjisCreateDirectory(folder.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
  quillet::SjisSetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteBytes(path, content);
  if (attributes) quillet::SjisSetFileAttributes(path.c_str(), attributes);
}

inline void PutFolder(const std::string& path, DWORD attributes = 0) {
  PutFile(path + "\\.keep", "");
  quillet::SjisDeleteFile((path + "\\.keep").c_str());
  if (attributes) quillet::SjisSetFileAttributes(path.c_str(), attributes);
}

}  // namespace quillet
