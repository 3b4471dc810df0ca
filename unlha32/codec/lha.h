// The LHA codec: reads and writes .lzh archives over abstract byte streams.
// Portable C++ with no platform call; the DLL supplies Win32 files as Source/Sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lha {

enum class Status { Ok, End, BadHeader, HeaderCrc, DataCrc, Truncated, UnknownMethod, ReadError, WriteError, TooLarge };
const char* StatusText(Status);

// Byte streams the codec reads and writes; the DLL implements them over Win32 files, tests over memory.
struct Source {
  virtual ~Source() = default;
  virtual long long Read(uint8_t* buf, size_t n) = 0;  // bytes read, 0 at end, -1 on error
  virtual bool Rewind() { return false; }              // back to where reading began (to re-read as stored)
  // To pos bytes past where reading began, for reading an entry's data a second time;
  // false when the stream cannot go back, and then nothing moved.
  virtual bool Seek(unsigned long long /*pos*/) { return false; }
};
struct Sink {
  virtual ~Sink() = default;
  virtual bool Write(const uint8_t* buf, size_t n) = 0;
  virtual unsigned long long Tell() const = 0;
  virtual bool Seek(unsigned long long pos) = 0;  // writers patch a header once the data is packed
};

enum class Method { Stored, Lh5, Lh7 };  // what the writer may use

struct Entry {
  std::string method;  // "-lh5-", "-lhd-", ... as stored
  std::string path;    // folders and name joined with '\', bytes as stored (Shift-JIS), no leading '\' added;
                       // '/' and 0xFF separators of other writers read as '\'. Clean with SafePath.
  unsigned long long packedSize = 0, size = 0;
  uint16_t crc = 0;             // CRC-16 of the data
  uint8_t attributes = 0x20;    // MS-DOS attribute bits
  uint32_t dosTime = 0;         // MS-DOS date (high word) and time (low word), local time
  int level = 2;
  char osId = 'W';
  bool isDirectory = false;     // -lhd-, or a stored entry old tools meant as a folder
  bool isSymlink = false;       // Unix symlink entry: never created, never followed
  std::string linkTarget;       // a symlink's target as stored, for reports only
};

// Whether an entry has data to decode: files, and folders old tools stored with data
// (checked, never written).
bool CarriesData(const Entry& e);

class Reader {  // one pass over an archive, entry by entry
 public:
  // src at the first header (see FindArchiveStart for self-extracting programs), which is
  // where its Rewind and Seek count from.
  explicit Reader(Source& src);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Next header; Status::End after the last entry (or at the end of the source). A
  // damaged header (BadHeader, HeaderCrc) or a short source (Truncated, ReadError) ends
  // the walk: every later call returns the same status.
  Status Next(Entry& e);
  // Decodes the current entry's data into out, CRC checked; streaming, bounded memory.
  // Once per entry. Links write nothing, nor do folders without data. UnknownMethod and DataCrc leave the
  // archive readable: Next goes on with the following entry.
  // Two kinds of entry from other writers are written as their users expect:
  //  - A Mac archiver (OS id 'm') may wrap a file in MacBinary: only the data fork (or,
  //    when that is empty, the resource fork) is written, while size and CRC are checked
  //    over the stream as stored.
  //  - Some Unix ports (OS id 'U') packed -lh1-, -lh5- to -lh7- against a window of zeros:
  //    on a CRC failure the data is decoded once more that way, from the same place in src
  //    and in out, when src can Seek and out can Seek back to where it stood. The entry is
  //    good only if that gives the right size and CRC.
  Status Extract(Sink& out);
  Status Skip();  // pass over the current entry's data
  // After Next gave End: whether the archive closed with its end marker. Our writer always
  // writes one; an archive that stops right after an entry may have been cut there.
  bool EndedWithMarker() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Level-2 headers with header CRC, OS id 'W', attributes in ext 0x40, code page 932 in
// ext 0x46 (names are Shift-JIS); the DOS time goes in as Unix time. End marker on Finish.
class Writer {
 public:
  explicit Writer(Sink& out);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Packs; falls back to -lh0- when packing does not pay (Rewind); empty -> -lh0-.
  // Uses meta's path, attributes, dosTime and size (checked against the 4 GiB limit
  // first: TooLarge). A failing entry (ReadError, WriteError, TooLarge) leaves the sink
  // positioned where the entry began, so the archive can go on without it; bytes already
  // written past that point stay until overwritten.
  Status AddFile(const Entry& meta, Source& data, Method m);
  Status AddDirectory(const Entry& meta);  // -lhd-
  Status Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Self-extracting programs. A file that is no program holds its archive from byte 0, so
// that a damaged first header is reported there like any later one.
bool IsProgram(const uint8_t* buf, size_t n);  // "MZ" (or "ZM"): an MS-DOS or Windows program
// Where the program's own bytes end (its MS-DOS size, or the end of its PE sections), which
// is where self-extractors append their archive; -1 when the headers do not tell.
long long ProgramImageEnd(const uint8_t* buf, size_t n);
// The first offset where a header begins: a method id at +2 and a level of 0 to 2. Nothing
// more is checked, so a damaged header is found (and reported by the Reader) instead of
// being passed over for a later or a nested one. -1 when none.
long long FindArchiveStart(const uint8_t* buf, size_t n);
// The first offset with a method id at +2, whatever follows: where a header with a damaged
// level could begin. -1 when none.
long long FindMethodId(const uint8_t* buf, size_t n);
// What follows a program's image, given as the bytes from where the image ends. Some
// tools keep data of their own there (settings, a banner) before the archive; what is
// passed over must show nothing of a header, so that a damaged first header is read (and
// reported) where it is and a later entry never stands in for it.
enum class Appended {
  None,     // no header at all
  Archive,  // an archive from offset `at` (0: the Reader judges what is there)
  Damaged,  // a zero where the first header's size should be, with a header behind it
};
Appended FindAppendedArchive(const uint8_t* buf, size_t n, size_t& at);
uint16_t Crc16(const uint8_t* p, size_t n, uint16_t crc = 0);

// An entry path made fit to join under a destination folder: '/' read as '\' (never a
// Shift-JIS trail byte), drive letters and leading separators dropped, "." removed.
// Returns false (and leaves out empty) when a ".." component would climb out.
bool SafePath(const std::string& path, std::string& out);

}  // namespace lha
