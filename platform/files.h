// Files and folders as the program sees them, through the Win32 table.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

// Attribute bits as Windows reports them.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrVolume = 0x08;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrReparsePoint = 0x400;
constexpr uint32_t kNoAttributes = 0xFFFFFFFF;
// Search masks: every entry, or folders and ordinary files (no hidden, system or volume entries).
constexpr uint32_t kSearchAll = 63;
constexpr uint32_t kSearchFoldersAndFiles = kAttrDirectory;

uint32_t FileAttributes(const Text& path);  // kNoAttributes when there is no such entry
bool FolderExists(const Text& path);
bool FileExists(const Text& path);  // a file, not a folder
// Creates the folder with every missing level; true when it exists afterwards,
// otherwise false with the Windows error of the last level that could not be made.
bool ForceDirectories(const Text& folder, uint32_t* error = nullptr);

// A full path as Windows resolves it against the current directory; the text itself on failure.
Text FullPath(const Text& path);
// Two paths name the same place (full paths compared without regard to ASCII case).
bool SamePath(const Text& a, const Text& b);
// `inner` is `outer` or lies below it, on whole path components; never for an empty text.
bool PathWithin(const Text& inner, const Text& outer);

// Entries matching a pattern, in the order the file system returns them. An entry is
// returned when its hidden, system, volume and directory bits are all allowed by the
// mask (read-only and archive entries always are), as the classic attribute search does.
class DirectorySearch {
 public:
  explicit DirectorySearch(const Text& pattern, uint32_t mask = kSearchAll);
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  bool Found() const { return found_; }
  const Text& Name() const { return name_; }
  uint32_t Attributes() const { return attributes_; }
  uint64_t Size() const { return size_; }
  // Last written, as Windows counts file times (100 ns since 1601, UTC).
  uint64_t WriteTime() const { return writeTime_; }
  bool IsFolder() const { return (attributes_ & kAttrDirectory) != 0; }
  bool IsDotEntry() const { return name_ == "." || name_ == ".."; }
  // Moves to the next entry; false when there is none.
  bool Next();

 private:
  bool Take(const void* data);

  void* handle_ = nullptr;
  uint32_t mask_;
  bool found_ = false;
  Text name_;
  uint32_t attributes_ = 0;
  uint64_t size_ = 0;
  uint64_t writeTime_ = 0;
};

// Tells links from real entries of one folder: junctions and symbolic links carry the
// reparse bit, but a Unix link under Wine reads as a plain file, and deleting, moving or
// writing it acts on the file it points to. Such a file's real place is elsewhere.
class LinkDetector {
 public:
  explicit LinkDetector(const Text& folder);
  // For a folder whose real place a walk already knows (its parent's detector found it),
  // so that it is not asked again; an empty `realFolder` is asked for as above.
  LinkDetector(const Text& folder, const Text& realFolder);
  // `real`, when given, receives where an entry judged no link really is (empty when
  // unknown): the detector of that folder, one level down, takes it.
  bool IsLink(const Text& name, uint32_t attributes, Text* real = nullptr) const;
  // IsLink for a file about to be packed; `readable` tells whether a reader that lets
  // others read and write (as the archiver is) can open it now. One open serves both.
  bool IsLinkReading(const Text& name, uint32_t attributes, bool& readable) const;

 private:
  bool Judge(const Text& name, uint32_t attributes, Text* real, bool* readable) const;
  Text folder_;
  // Asked for at the first entry that needs it: a folder whose entries are never judged
  // costs nothing. Empty when the system cannot tell where a handle really points.
  mutable bool asked_ = false;
  mutable Text realFolder_;
};

// The entry at `path` is a link (as LinkDetector tells), judged from its own folder.
// False when there is no such entry.
bool IsLinkEntry(const Text& path);

// How many names (hard links) the file at `path` has; 0 when that cannot be told. A file
// of more than one shares its bits with the other names: changing them changes theirs.
uint32_t FileNameCount(const Text& path);

}  // namespace quillet
