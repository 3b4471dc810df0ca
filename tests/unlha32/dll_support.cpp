#include "tests/unlha32/dll_support.h"
#include "tests/codec/hand_built.h"
#include "tests/support/system_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace unlha_test {
namespace {

using ArchiverCommandFn = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);

ArchiverCommandFn Entry() {
  static ArchiverCommandFn fn = [] {
    HMODULE dll = LoadLibraryA("Unlha32.dll");
    if (!dll) return static_cast<ArchiverCommandFn>(nullptr);
    return reinterpret_cast<ArchiverCommandFn>(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(1))));
  }();
  return fn;
}

}  // namespace

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  quillet::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::string bytes = quillet::ReadBytes(path);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
  if (!FileExists(path)) return "<missing>";
  std::vector<unsigned char> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

bool FileExists(const std::string& path) {
  DWORD a = quillet::SjisGetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD a = quillet::SjisGetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') quillet::SjisCreateDirectory(path.substr(0, i).c_str(), nullptr);
    unsigned char c = static_cast<unsigned char>(i < path.size() ? path[i] : 0);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;  // a trail byte may be '\\'
  }
}

CallResult Archiver(const std::string& command, size_t size) {
  CallResult r;
  ArchiverCommandFn fn = Entry();
  if (!fn) {
    r.report = "Unlha32.dll or its ordinal 1 not found";
    return r;
  }
  constexpr size_t kCanary = 64;
  std::vector<char> buf(size + kCanary, '\x5A');
  r.code = fn(nullptr, command.c_str(), buf.data(), static_cast<DWORD>(size));
  for (size_t i = size; i < buf.size(); ++i)
    if (buf[i] != '\x5A') r.canaryIntact = false;
  if (size > 0) {
    r.terminated = std::memchr(buf.data(), '\0', size) != nullptr;
    if (r.terminated) r.report = buf.data();
  }
  return r;
}

std::string Corpus(const std::string& rel) { return std::string(UNLHA_CORPUS_DIR) + "/" + rel; }

const char* HolderName(Holder h) {
  switch (h) {
    case Holder::Plain: return "plain .lzh";
    case Holder::OurProgram: return "our self-extracting program";
    case Holder::DosProgram: return "an MS-DOS self-extractor";
    case Holder::WindowsProgram: return "another tool's Windows self-extractor";
    case Holder::WindowsProgramWithData: return "another tool's Windows self-extractor with its data before the archive";
    case Holder::ComProgram: return "a .com self-extractor";
  }
  return "?";
}

std::vector<unsigned char> DosStub() {
  std::vector<unsigned char> stub(1000, 0x90);
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[2] = 1000 % 512 & 0xFF;
  stub[3] = 1000 % 512 >> 8;
  stub[4] = 2;  // pages, the last one partly used
  stub[5] = 0;
  std::fill(stub.begin() + 6, stub.begin() + 0x40, 0);
  const std::string text = "unpacks -lh5- and -lh0- only";
  std::copy(text.begin(), text.end(), stub.begin() + 300);
  return stub;
}

std::vector<unsigned char> WindowsStub() {
  std::vector<unsigned char> stub = codec_test::PeProgram();
  stub.resize(stub.size() + 0x40, 0);
  const std::string text = "unpacks -lh5- and -lh7- archives";
  std::copy(text.begin(), text.end(), stub.begin() + 0x300);
  // A level-0 header of "inside.txt", 2 bytes stored, its checksum right.
  const std::string name = "inside.txt";
  std::vector<unsigned char> inside = {0, 0, '-', 'l', 'h', '0', '-', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x21, 0x5A, 0x20, 0};
  inside.push_back(static_cast<unsigned char>(name.size()));
  inside.insert(inside.end(), name.begin(), name.end());
  inside.insert(inside.end(), {0, 0, 'n', 'o'});
  inside[0] = static_cast<unsigned char>(inside.size() - 2 - 2);  // less the data, less itself and the checksum
  unsigned sum = 0;
  for (size_t i = 2; i < inside.size() - 2; ++i) sum += inside[i];
  inside[1] = static_cast<unsigned char>(sum);
  std::copy(inside.begin(), inside.end(), stub.begin() + 0x640);
  return stub;
}

std::vector<unsigned char> ComStub() {
  std::vector<unsigned char> stub(700, 0x90);
  stub[0] = 0xEB;
  stub[1] = 0x60;
  return stub;
}

std::string Hold(const TestFolder& dir, Holder h, const std::vector<unsigned char>& archive, const std::string& name,
                 size_t& at) {
  if (h == Holder::OurProgram) {
    std::string plain = dir.path(name + ".lzh");
    WriteBytes(plain, archive);
    if (Archiver("s " + plain + " " + dir.path()).code != 0) return "";
    std::vector<unsigned char> file = ReadBytes(dir.path(name + ".exe"));
    auto it = std::search(file.begin(), file.end(), archive.begin(), archive.begin() + 24);
    if (it == file.end()) return "";
    at = static_cast<size_t>(it - file.begin());
    return dir.path(name + ".exe");
  }
  std::vector<unsigned char> file;
  if (h == Holder::DosProgram) file = DosStub();
  if (h == Holder::WindowsProgram) file = WindowsStub();
  if (h == Holder::ComProgram) file = ComStub();
  if (h == Holder::WindowsProgramWithData) {
    file = codec_test::PeProgram();
    const std::vector<unsigned char> data = codec_test::ToolDataAfterImage();
    file.insert(file.end(), data.begin(), data.end());
  }
  at = file.size();
  file.insert(file.end(), archive.begin(), archive.end());
  const char* ext = h == Holder::Plain ? ".lzh" : h == Holder::ComProgram ? ".com" : ".exe";
  WriteBytes(dir.path(name + ext), file);
  return dir.path(name + ext);
}

}  // namespace unlha_test
