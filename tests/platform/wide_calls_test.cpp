// The program's Win32 table crosses to the wide calls as the archiver library does: a name
// that is no Shift-JIS is refused (nothing is opened, made or removed under a guessed
// name), and a path Windows gives back that Shift-JIS cannot hold, or that outgrows the A
// form, is refused whole rather than given with a '?' or cut inside a character.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/syscalls_sjis.h"
#include "platform/syscalls_sjis_reg.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_folder.h"

namespace quillet {
namespace {

std::wstring WideOf(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(WideCalls, NamesThatAreNoShiftJisAreRefused) {
  TestFolder dir;
  const std::string good = dir.path("good.txt"), bad = dir.path("a\x81.txt"), badFolder = dir.path("d\x85\x40");
  WriteBytes(good, "kept");
  WIN32_FIND_DATAA found;
  char buf[MAX_PATH];
  const struct {
    const char* call;
    std::function<bool()> failed;
  } calls[] = {
      {"CreateFile",
       [&] {
         HANDLE h = SjisCreateFile(bad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
         return h == INVALID_HANDLE_VALUE;
       }},
      {"FindFirstFile",
       [&] {
         HANDLE h = SjisFindFirstFile(bad.c_str(), &found);
         if (h != INVALID_HANDLE_VALUE) FindClose(h);
         return h == INVALID_HANDLE_VALUE;
       }},
      {"GetFileAttributes", [&] { return SjisGetFileAttributes(bad.c_str()) == INVALID_FILE_ATTRIBUTES; }},
      {"SetFileAttributes", [&] { return !SjisSetFileAttributes(bad.c_str(), FILE_ATTRIBUTE_NORMAL); }},
      {"CopyFile to", [&] { return !SjisCopyFile(good.c_str(), bad.c_str(), FALSE); }},
      {"MoveFileEx to", [&] { return !SjisMoveFileEx(good.c_str(), bad.c_str(), MOVEFILE_REPLACE_EXISTING); }},
      {"DeleteFile", [&] { return !SjisDeleteFile(bad.c_str()); }},
      {"CreateDirectory", [&] { return !SjisCreateDirectory(badFolder.c_str(), nullptr); }},
      {"RemoveDirectory", [&] { return !SjisRemoveDirectory(badFolder.c_str()); }},
      {"GetFullPathName", [&] { return SjisGetFullPathName(bad.c_str(), sizeof buf, buf, nullptr) == 0; }},
      {"LoadLibrary", [&] { return SjisLoadLibrary(bad.c_str()) == nullptr; }},
      {"CreateHardLink", [&] { return !SjisCreateHardLink(bad.c_str(), good.c_str(), nullptr); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    SetLastError(0);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
  SHFILEOPSTRUCTA op = {};
  const std::string list = good + '\0' + bad + '\0';
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  EXPECT_NE(SjisSHFileOperation(&op), 0) << "one bad name refuses the whole operation";
  EXPECT_EQ(ListTree(dir.dir()), std::vector<std::string>{"good.txt"}) << "nothing made, moved or removed";

  HKEY key = nullptr;
  EXPECT_EQ(SjisRegOpenKeyEx(HKEY_CURRENT_USER, "Software\\a\x81", 0, KEY_READ, &key), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(SjisRegCreateKeyEx(HKEY_CURRENT_USER, "Software\\a\x81", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                               nullptr),
            ERROR_NO_UNICODE_TRANSLATION);
}

TEST(WideCalls, PathsShiftJisCannotHoldAreRefusedWhole) {
  TestFolder dir;
  const std::wstring hangul = WideOf(dir.dir()) + L"\\\ud55c";
  ASSERT_TRUE(CreateDirectoryW(hangul.c_str(), nullptr));
  wchar_t before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(hangul.c_str()));
  char buf[MAX_PATH] = "untouched";
  SetLastError(0);
  EXPECT_EQ(SjisGetCurrentDirectory(sizeof buf, buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  SetLastError(0);
  EXPECT_EQ(SjisGetFullPathName("x.txt", sizeof buf, buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_STREQ(buf, "untouched") << "no '?' for the character";
  SetCurrentDirectoryW(before);

  // A folder picked in the shell: its Shift-JIS path as it is, or refused when it outgrows
  // the A form's MAX_PATH bytes, never cut inside a character or to a shorter folder.
  const std::wstring hyo = L"\u8868";
  const struct {
    const char* what;
    std::wstring name;
    bool fits;
  } folders[] = {{"a short Japanese name", hyo + hyo, true}, {"two folders of 70 double-byte characters", std::wstring(70, L'\u8868') + L"\\" + std::wstring(70, L'\u8868'), false}};
  for (const auto& f : folders) {
    SCOPED_TRACE(f.what);
    const std::wstring path = WideOf(dir.dir()) + L"\\" + f.name;
    for (size_t cut = path.find(L'\\', dir.dir().size() + 1); cut != std::wstring::npos; cut = path.find(L'\\', cut + 1))
      CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    PIDLIST_ABSOLUTE item = nullptr;
    ASSERT_EQ(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr), S_OK) << path.size();
    ASSERT_NE(item, nullptr);
    char picked[MAX_PATH] = "untouched";
    SetLastError(0);
    const BOOL ok = SjisSHGetPathFromIDList(item, picked);
    CoTaskMemFree(item);
    if (f.fits) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::string(picked), dir.path("\x95\x5C\x95\x5C"));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
      EXPECT_STREQ(picked, "untouched");
    }
  }
}

}  // namespace
}  // namespace quillet
