// The library's names cross to Windows through the shared conversions (tests/sjis): Shift-JIS
// that is no text is refused, and a name found on disk that Shift-JIS cannot hold comes back
// escaped, so it opens nothing and the packer names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/codec/hand_built.h"
#include "tests/unlha32/dll_support.h"
#include "sjis/convert.h"
#include "unlha32/code_page.h"
#include "unlha32/report.h"
#include "unlha32/syscalls.h"

namespace unlha_test {
namespace {

void MakeWide(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

std::wstring Wide(const std::string& text) {
  std::wstring w;
  EXPECT_TRUE(sjis::ToWide(text, w));
  return w;
}

// The report keeps the marks of an escaped name; a control byte around them is still escaped.
TEST(CodePage, EscapedNamesKeepTheirMarksInAReport) {
  for (const std::wstring& name : {std::wstring(L"\ud55c\uad6d.txt"), std::wstring(L"caf\u00e9.txt")}) {
    const std::string escaped = sjis::EscapedName(name.c_str());
    EXPECT_TRUE(unlha::IsEscapedName(escaped));
    EXPECT_EQ(unlha::PrintableEscapedName(escaped + "\x1b"), escaped + "<1B>");
  }
  EXPECT_FALSE(unlha::IsEscapedName("plain.txt"));
}

TEST(CodePage, TheTablesNameCallsGiveShiftJisAndNeverALookAlike) {
  TestFolder dir;
  MakeWide(Wide(dir.path()) + L"\u30bd\u30d5\u30c8.txt");
  MakeWide(Wide(dir.path()) + L"\ud55c.txt");
  MakeWide(Wide(dir.path()) + L"caf\u00e9.txt");
  MakeWide(Wide(dir.path()) + L"cafe.txt");

  std::vector<std::string> found;
  WIN32_FIND_DATAA fd;
  HANDLE h = unlha::Sys().FindFirstFileA(dir.path("*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    std::string name = fd.cFileName;
    if (name != "." && name != "..") found.push_back(name);
  } while (unlha::Sys().FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"<U+D55C>.txt", "caf<U+00E9>.txt", "cafe.txt", "ソフト.txt"}));

  // An escaped name opens nothing; the real one opens its own file.
  for (const char* name : {"<U+D55C>.txt", "caf<U+00E9>.txt"}) {
    SCOPED_TRACE(name);
    HANDLE f = unlha::Sys().CreateFileA(dir.path(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  HANDLE f =
      unlha::Sys().CreateFileA(dir.path("ソフト.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(f, INVALID_HANDLE_VALUE);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);

  // Bytes that are no Shift-JIS are refused as a name, not guessed at.
  SetLastError(0);
  f = unlha::Sys().CreateFileA(dir.path("a\x81.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  EXPECT_EQ(unlha::Sys().GetFileAttributesA(dir.path("a\x81").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(unlha::Sys().CreateDirectoryA(dir.path("a\x81").c_str(), nullptr));
}

TEST(CodePage, FullPathsKeepTheAStyleBufferRules) {
  TestFolder dir;
  std::string name = dir.path("表\\能.dat");
  char buf[MAX_PATH * 2];
  char* part = nullptr;
  DWORD n = unlha::Sys().GetFullPathNameA(name.c_str(), sizeof buf, buf, &part);
  ASSERT_EQ(n, name.size());
  EXPECT_EQ(std::string(buf), name);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::string(part), "能.dat") << "a trail byte 0x5C is no separator";
  // Too small by one: the size needed with its NUL, and nothing claimed written.
  EXPECT_EQ(unlha::Sys().GetFullPathNameA(name.c_str(), n, buf, nullptr), n + 1);
  EXPECT_EQ(unlha::Sys().GetFullPathNameA(name.c_str(), n + 1, buf, nullptr), n);
}

// An entry name that is no Shift-JIS text (here a pair of lead and trail bytes whose cell
// holds no character) is refused and named; nothing lands under a guessed name.
TEST(CodePage, AnEntryNameThatIsNoShiftJisIsRefusedNotGuessed) {
  TestFolder dir;
  std::string archive = dir.path("broken.lzh");
  WriteBytes(archive, codec_test::Archive({codec_test::Level0("a\x85\x40.txt", codec_test::ToBytes("broken"), 0x20),
                                           codec_test::Level0("ソフト.txt", codec_test::ToBytes("sound"), 0x20)}));
  std::string out = dir.path("out\\");
  CallResult r = Archiver("x " + archive + " \"" + out + "\"");
  EXPECT_NE(r.code, 0) << r.report;
  EXPECT_NE(r.report.find("a\x85\x40.txt"), std::string::npos) << r.report;
  EXPECT_EQ(ListTree(out), std::vector<std::string>{"ソフト.txt"});
}

}  // namespace
}  // namespace unlha_test
