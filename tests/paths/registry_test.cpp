#include "paths/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/os_kind.h"
#include "core/settings.h"
#include "paths/ini_lookup.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

const char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

const RecordedBox kNotInstalled{"ソフトがインストールされていないかレジストリキーが間違っているようです", "REG Error",
                                0x40};
const RecordedBox kCannotRead{"レジストリの参照に失敗したようです。", "REG Error", 0x40};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.logEnabled = 1;
    OsKind = kOsKindXP;
  }
  void TearDown() override { DetectOsKind(); }

  TestFolder scratch_{TestFolder::kEnter};
  BoxRecorder recorder_;
  TestRegistryKey key_;
};

TEST_F(RegistryTest, ValuesAreReadAsText) {
  key_.SetString("App", "path", "C:\\ソフト\\表\\能");
  key_.SetString("App", "", "the default");
  key_.SetString("App", "expand", "%SystemRoot%\\x", REG_EXPAND_SZ);
  const DWORD dword = 4000000000u;
  key_.SetBinary("App", "dword", REG_DWORD, &dword, sizeof dword);
  const unsigned long long qword = 12345678901234ull;
  key_.SetBinary("App", "qword", REG_QWORD, &qword, sizeof qword);
  const char bytes[] = {'a', 'b', 0, 'c'};
  key_.SetBinary("App", "binary", REG_BINARY, bytes, sizeof bytes);
  key_.SetString("App", "long", std::string(511, 'x'));
  key_.SetString("App", "toolong", std::string(512, 'x'));

  struct Case {
    std::string keyPath, name, expected;
    std::vector<RecordedBox> boxes;
  };
  const std::string app = key_.path() + "\\App";
  const std::string sub = key_.path().substr(std::string("HKEY_CURRENT_USER\\").size()) + "\\App";
  const Case cases[] = {
      {app, "path", "C:\\ソフト\\表\\能", {}},
      {app, "", "the default", {}},
      {app, "expand", "%SystemRoot%\\x", {}},  // as stored
      {app, "dword", "4000000000", {}},
      {app, "qword", "12345678901234", {}},
      {app, "binary", "ab", {}},
      {app, "long", std::string(511, 'x'), {}},
      // Other characters around a root name do not matter.
      {"[HKEY_CURRENT_USER]\\" + sub, "path", "C:\\ソフト\\表\\能", {}},
      {"HKEY_LOCAL_MACHINE\\" + std::string(kNtKey), "SystemRoot", MachineValue(kNtKey, "SystemRoot"), {}},
      {app, "toolong", "0", {kCannotRead}},
      {app, "missing", "0", {kCannotRead}},
      {app + "\\Missing", "path", "0", {kNotInstalled}},
      {"HKLM\\" + std::string(kNtKey), "SystemRoot", "0", {ErrorBox("ルートキーの設定が間違っています"), kNotInstalled}},
      {"HKEY_CURRENT_USER", "x", "0", {ErrorBox("ルートキーの設定が間違っています"), kNotInstalled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPath + " / " + c.name);
    recorder_.boxes.clear();
    EXPECT_EQ(ReadRegistryValue(c.keyPath, c.name), c.expected);
    EXPECT_EQ(recorder_.boxes, c.boxes);
  }
  const std::string log = ReadBytes("_ZwLog.TXT");
  EXPECT_NE(log.find("レジストリ参照ログ / C:\\ソフト\\表\\能\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes("_errdb.TXT").find("ルートキーの設定が間違っています / HKLM\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes("_errdb.TXT").find("ルートキーの設定が間違っています / \r\n"), std::string::npos);
}

TEST_F(RegistryTest, EverySixRootNamesOpens) {
  // Each root opened with an empty key below it reads a value that cannot exist.
  const char* roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                         "HKEY_CURRENT_CONFIG"};
  for (const char* root : roots) {
    SCOPED_TRACE(root);
    recorder_.boxes.clear();
    EXPECT_EQ(ReadRegistryValue(std::string(root) + "\\", "QuilletNoSuchValue"), "0");
    EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{kCannotRead}) << "the root itself opened";
  }
}

// A string value in the 32-bit view of HKEY_LOCAL_MACHINE, set for the test's time
// only when the machine lacks it.
class MachineValueIfMissing {
 public:
  MachineValueIfMissing(const char* key, const char* name, const std::string& value) : key_(key), name_(name) {
    if (!MachineValue(key, name, KEY_WOW64_32KEY).empty()) return;
    HKEY k;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
      return;
    set_ = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(k);
  }
  ~MachineValueIfMissing() {
    HKEY k;
    if (!set_ || RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS)
      return;
    RegDeleteValueA(k, name_);
    RegCloseKey(k);
  }

 private:
  const char* key_;
  const char* name_;
  bool set_ = false;
};

TEST_F(RegistryTest, SystemFoldersByWindowsFamily) {
  const std::string windows = MachineValue(kNtKey, "SystemRoot");
  // Program Files as a 32-bit program sees it, where 32-bit applications install: real
  // 64-bit Windows keeps it in the 32-bit view, which a 64-bit-only Wine prefix lacks.
  MachineValueIfMissing x86(kWindowsKey, "ProgramFilesDir", "C:\\Program Files (x86)");
  const std::string programs = MachineValue(kWindowsKey, "ProgramFilesDir", KEY_WOW64_32KEY);
  ASSERT_NE(programs, MachineValue(kWindowsKey, "ProgramFilesDir", KEY_WOW64_64KEY));
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(programs.empty());
  for (int32_t kind : {kOsKind2000, kOsKindXP}) {
    OsKind = kind;
    EXPECT_EQ(ReadSystemFolder(kFolderWindows), windows);
    EXPECT_EQ(ReadSystemFolder(kFolderWindowsDrive), windows.substr(0, 2));
    EXPECT_EQ(ReadSystemFolder(kFolderProgramFiles), programs);
  }
  // A later NT version than the definitions know reads the NT values too.
  DetectOsKind();
  ASSERT_EQ(OsKind, kOsKindOther);
  ASSERT_TRUE(OsIsNtPlatform);
  EXPECT_EQ(ReadSystemFolder(kFolderWindows), windows);
  EXPECT_TRUE(recorder_.boxes.empty());

  // 95, 98 and Me: SystemRoot under the Windows key, which this machine lacks at first.
  OsKind = kOsKind98;
  EXPECT_EQ(ReadSystemFolder(kFolderWindows), "0");
  EXPECT_EQ(recorder_.boxes, (std::vector<RecordedBox>{{"キーが開けなかったりします。", "REG Error da", 0x40}}));
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
  RegSetValueExA(k, "SystemRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>("D:\\WIN98"), 9);
  EXPECT_EQ(ReadSystemFolder(kFolderWindows), "D:\\WIN98");
  EXPECT_EQ(ReadSystemFolder(kFolderWindowsDrive), "D:");
  RegDeleteValueA(k, "SystemRoot");
  RegCloseKey(k);
}

// A key of each view under HKEY_LOCAL_MACHINE\SOFTWARE, written as the 32-bit and the
// 64-bit installer of an application writes it, removed afterwards.
class MachineKey {
 public:
  MachineKey(const std::string& name, REGSAM view) : name_(name), view_(view) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      const std::string value = view == KEY_WOW64_32KEY ? "C:\\x86" : "C:\\x64";
      RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
      RegCloseKey(key);
    }
  }
  ~MachineKey() {
    HKEY software;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | view_, &software) != ERROR_SUCCESS) return;
    RegDeleteKeyA(software, name_.c_str());
    RegCloseKey(software);
  }

 private:
  std::string name_;
  REGSAM view_;
};

TEST_F(RegistryTest, MachineKeysAreFoundInTheViewThatHoldsThem) {
  const std::string tag = std::to_string(GetCurrentProcessId());
  MachineKey only32("QuilletView32-" + tag, KEY_WOW64_32KEY);
  MachineKey only64("QuilletView64-" + tag, KEY_WOW64_64KEY);
  MachineKey both32("QuilletViewBoth-" + tag, KEY_WOW64_32KEY);
  MachineKey both64("QuilletViewBoth-" + tag, KEY_WOW64_64KEY);
  // The 32-bit one really is where a 64-bit program sees only Wow6432Node.
  ASSERT_EQ(MachineValue(("SOFTWARE\\Wow6432Node\\QuilletView32-" + tag).c_str(), "InstallDir"), "C:\\x86");
  ASSERT_EQ(MachineValue(("SOFTWARE\\QuilletView32-" + tag).c_str(), "InstallDir"), "");

  struct Case {
    std::string key, expected;
  };
  const Case cases[] = {
      {"QuilletView32-" + tag, "C:\\x86"},
      {"QuilletView64-" + tag, "C:\\x64"},
      {"QuilletViewBoth-" + tag, "C:\\x86"},  // as the 32-bit program reads it
      {"QuilletViewNone-" + tag, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + c.key;
    EXPECT_EQ(ReadRegistryValue(path, "InstallDir"), c.expected);
    Text quiet;  // the preview's lookup
    EXPECT_EQ(LookUpRegistryValue(path, "InstallDir", &quiet) == RegistryRead::kFound, c.expected != "0");
    if (c.expected != "0") {
      EXPECT_EQ(quiet, c.expected);
    }
  }
}

LONG WINAPI RefuseOpen(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return ERROR_ACCESS_DENIED; }
LONG WINAPI RefuseQuery(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return ERROR_MORE_DATA; }

TEST_F(RegistryTest, FailuresThroughTheWin32Table) {
  key_.SetString("", "v", "value");
  Win32TableScope table;
  Sys().RegOpenKeyExA = RefuseOpen;
  EXPECT_EQ(ReadRegistryValue(key_.path(), "v"), "0");
  EXPECT_EQ(ReadSystemFolder(kFolderWindows), "0");
  EXPECT_EQ(recorder_.boxes, (std::vector<RecordedBox>{kNotInstalled, {"キーが開けないでし。", "REG Error desu", 0x40}}));
  // The trace log tells why.
  EXPECT_NE(ReadBytes("_ZwLog.TXT").find("(RegOpenKeyExA: "), std::string::npos);

  recorder_.boxes.clear();
  Sys() = Win32Calls{};
  Sys().RegQueryValueExA = RefuseQuery;
  EXPECT_EQ(ReadRegistryValue(key_.path(), "v"), "0");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{kCannotRead});
}

std::string Utf16(const std::wstring& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

// A value holding a character Shift-JIS cannot hold is never read with a '?' (a wildcard in
// a path) in its place: a backup names the key and the value, a preview says why; a zero
// inside string data is no such character.
TEST_F(RegistryTest, AValueShiftJisCannotHoldIsReportedByName) {
  const struct {
    const char* what;
    std::wstring name;
    DWORD type;
    std::wstring data;
    std::string value;  // what a backup's lookup gives
  } cases[] = {
      {"an accent", L"path", REG_SZ, L"C:\\Games\\caf\u00e9", "0"},
      {"Hangul, in the default value", L"", REG_SZ, L"C:\\\ud55c\uad6d", "0"},
      {"a character beyond the 16-bit plane, to be expanded", L"expand", REG_EXPAND_SZ, L"%ProgramFiles%\\\U0001F600", "0"},
      {"Japanese", L"sound", REG_SZ, L"C:\\\u30bd\u30d5\u30c8", "C:\\ソフト"},
      {"a zero inside", L"zero", REG_MULTI_SZ, std::wstring(L"C:\\A\0C:\\B\0\0", 11), "C:\\A"},
  };
  const std::string app = key_.path() + "\\Accent";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetRawValue(key_.path(), L"Accent", c.name, c.type, Utf16(c.data)));
    std::string name;
    for (wchar_t ch : c.name) name += static_cast<char>(ch);
    recorder_.boxes.clear();
    EXPECT_EQ(ReadRegistryValue(app, name), c.value);
    std::string quiet = "untouched";
    const RegistryRead read = LookUpRegistryValue(app, name, &quiet);
    if (c.value != "0") {
      EXPECT_EQ(read, RegistryRead::kFound);
      EXPECT_EQ(quiet, c.value);
      EXPECT_TRUE(recorder_.boxes.empty());
      continue;
    }
    EXPECT_EQ(read, RegistryRead::kNotShiftJis);
    EXPECT_EQ(quiet, "untouched");
    const std::string report =
        std::string(kValueNotShiftJis) + ": " + app + " / " + (name.empty() ? std::string("(既定)") : name);
    EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox(report)}) << "only the box that names it";
    EXPECT_NE(ReadBytes("_errdb.TXT").find(report + " / \r\n"), std::string::npos);
  }
}

TEST(DrivePartTest, Table) {
  struct Case {
    const char* path;
    const char* drive;
  };
  const Case cases[] = {{"D:\\WINNT", "D:"}, {"C:", "C:"},   {"\\\\srv\\share\\win", "\\\\srv\\share"},
                        {"\\\\srv", "\\\\srv"}, {"WINNT", ""}, {"\\WINNT", ""},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(DrivePart(c.path), c.drive) << c.path;
}

TEST_F(RegistryTest, IniValuesComeFromTheWindowsFolderWhenNoFolderIsNamed) {
  const std::string name = "quillet-test-" + std::to_string(GetCurrentProcessId()) + ".ini";
  ASSERT_TRUE(WriteIniValue(name, "表", "能", "ソフト"));
  EXPECT_EQ(ReadIniValue(name, "表", "能", "-1"), "ソフト");
  EXPECT_EQ(ReadIniValue(name, "表", "missing", "fallback"), "fallback");
  EXPECT_EQ(ReadIniValue(name + ".none", "表", "能", "-1"), "-1");
  const std::vector<RecordedBox> boxes = {
      {"ソフト", "INI情報", 0x40}, {"fallback", "INI情報", 0x40}, {"-1", "INI情報", 0x40}};
  EXPECT_EQ(recorder_.boxes, boxes);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_TRUE(quillet::SjisDeleteFile((std::string(windows) + "\\" + name).c_str()));
}

}  // namespace
}  // namespace quillet
