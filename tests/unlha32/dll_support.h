// Shared by the archiver library's tests: a fresh folder per test, small file helpers,
// and the library called exactly as the program calls it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace unlha_test {

// The test kit's folders and listings.
using quillet::ListTree;
using quillet::TestFolder;

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);  // "<missing>" when there is no such file
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void MakeFolders(const std::string& path);
// Bytes of a file, and a file of bytes.
std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

struct CallResult {
  int code = -1;
  std::string report;
  bool canaryIntact = true;  // nothing written past the size the caller gave
  bool terminated = true;    // a NUL within the size (when the size is not 0)
};

// Calls ordinal 1 of Unlha32.dll (loaded from the test's folder) with a report buffer
// of `size` bytes followed by canary bytes.
CallResult Archiver(const std::string& command, size_t size = 2048);

// Where the corpus of archives by other tools is, with '/' separators.
std::string Corpus(const std::string& rel);

// Where an archive sits: a plain file, or behind a program's own bytes.
enum class Holder { Plain, OurProgram, DosProgram, WindowsProgram, WindowsProgramWithData, ComProgram };
constexpr Holder kHolders[] = {Holder::Plain,          Holder::OurProgram,
                               Holder::DosProgram,     Holder::WindowsProgram,
                               Holder::WindowsProgramWithData, Holder::ComProgram};
const char* HolderName(Holder h);
// An MS-DOS program of 1000 bytes, as its header says, quoting a method id in its text.
std::vector<unsigned char> DosStub();
// Another tool's Windows program of two sections ending at 0x800, then zero padding as
// some tools leave before the archive. Its text quotes method ids, and its data holds a
// header of an archive inside, which must never be taken for the first one.
std::vector<unsigned char> WindowsStub();
// Holder::WindowsProgramWithData is codec_test::PeProgram() followed by
// codec_test::ToolDataAfterImage(): data of the tool's own between image and archive.
// A .com program: code from the first byte on, nothing that tells where it ends.
std::vector<unsigned char> ComStub();
// The archive in holder h, written to dir as `name` with the holder's extension; returns
// the file's path (empty when our program could not be made) and the archive's offset
// in it through at.
std::string Hold(const TestFolder& dir, Holder h, const std::vector<unsigned char>& archive, const std::string& name,
                 size_t& at);

}  // namespace unlha_test
