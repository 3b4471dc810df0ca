#include "paths/expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/os_kind.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "paths/registry.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

struct StageCall {
  std::string stagingName, expandedPath;
  int32_t mode;
  bool operator==(const StageCall& o) const {
    return stagingName == o.stagingName && expandedPath == o.expandedPath && mode == o.mode;
  }
  friend void PrintTo(const StageCall& c, std::ostream* os) {
    *os << "{" << c.stagingName << ", " << c.expandedPath << ", " << c.mode << "}";
  }
};

class ExpandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinitionCatalogue[0] = BakList{};
    Settings.logEnabled = 1;
    SetTempFolder("C:\\TEMP\\");
    OsKind = kOsKindXP;
    windows_ = MachineValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
    ASSERT_FALSE(windows_.empty());
    // Group 0 as in the worked example; the others for the edge cases.
    SetGroup(0, "Foo", "exe", "C:\\Games\\Foo\\foo.exe");
    SetGroup(1, "Un", "cmd", "C:\\WINDOWS\\uninst.exe -f\"C:\\Program Files\\Foo\\uninst.log\" -y");
    SetGroup(2, "Odd", "", "C:\\Odd]Dir\\x.exe");  // the key's default value
    // group 3 stays empty
    SetGroup(4, "Sjis", "path", "C:\\ソフト\\表ゼゾ\\能.exe");
    SetGroup(5, "Stop", "v", "-1");
    SetGroup(6, "NoQuote", "cmd", "C:\\WINDOWS\\uninst.exe -f\"C:\\Foo\\uninst.log");
    SetGroup(7, "Plain", "v", "plain");
  }

  void SetGroup(int g, const std::string& sub, const std::string& name, const std::string& value) {
    key_.SetString(sub, name, value);
    DefinitionCatalogue[0].registryRefs[g][0] = key_.path() + "\\" + sub;
    DefinitionCatalogue[0].registryRefs[g][1] = name;
  }

  std::string Direct(const std::string& list) { return ExpandPathMacros(list, 0, "10", 0, Recorder(0)); }
  std::string Staged(const std::string& list, int32_t answer = 0, int32_t mode = 0) {
    return ExpandPathMacros(list, 0, "00", mode, Recorder(answer));
  }
  StageFunction Recorder(int32_t answer) {
    return [this, answer](const Text& name, const Text& path, int32_t mode, bool) {
      calls.push_back({name, path, mode});
      return answer;
    };
  }

  TestFolder scratch_{TestFolder::kEnter};
  BoxRecorder recorder_;
  TestRegistryKey key_;
  std::string windows_;
  std::vector<StageCall> calls;
};

TEST_F(ExpandTest, WorkedExampleInBothModes) {
  const std::string list = "[%WIN%\\system.ini] [%RG0%%-1%\\save\\*.*] [%NNL%C:\\data\\game.cfg]";
  EXPECT_EQ(Direct(list), " \"" + windows_ + "\\system.ini\" \"C:\\Games\\Foo\\\\save\\*.*\" \"C:\\data\\game.cfg\"");
  EXPECT_TRUE(calls.empty()) << "direct mode stages nothing";

  EXPECT_EQ(Staged(list, 0, 1), "\"C:\\TEMP\\\" ZEWO\\*.*");
  const std::vector<StageCall> expected = {
      {"WIN\\system.ini", windows_ + "\\system.ini", 1},
      {"RG0\\save\\*.*", "C:\\Games\\Foo\\\\save\\*.*", 1},
      {"NNLC:\\data\\game.cfg", "C:\\data\\game.cfg", 1},
  };
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(ExpandTest, EdgeCasesOfOneItem) {
  struct Case {
    const char* list;
    const char* path;  // expanded; {W} stands for the Windows folder
    const char* stagingName;
  };
  const Case cases[] = {
      // Table order decides, not the place in the item.
      {"[%IN0%%WIN%\\x]", "%IN0%{W}\\x", "IN0%WIN%\\x"},
      // Case-sensitive: no macro at all, and such an item passes as written.
      {"[%win%\\x]", "%win%\\x", "NNL%win%\\x"},
      {"[C:\\100%\\x]", "C:\\100%\\x", "NNLC:\\100%\\x"},
      // Markers stay as text in a %NNL% item.
      {"[%NNL%C:\\x\\%FNO%]", "C:\\x\\%FNO%", "NNLC:\\x\\%FNO%"},
      // A marker before the macro: the value is appended.
      {"[%FNO%%WIN%\\x]", "\\x{W}", "WIN\\x"},
      {"[%RG0%%-1%\\save\\*.*]", "C:\\Games\\Foo\\\\save\\*.*", "RG0\\save\\*.*"},
      {"[%RG1%%UN0%]", "C:\\Program Files\\Foo\\", "RG1"},
      {"[%RG6%%UN0%\\a]", "\\a", "RG6\\a"},  // no closing quote: nothing of the value is left
      {"[%RG1%%-1%%UN0%]", "C:\\WINDOWS\\uninst.exe -f\"C:\\Program Files\\Foo\\%UN0%", "RG1%UN0%"},
      {"[%RG0%%-1%%-1%\\a]", "C:\\Games\\Foo\\%-1%\\a", "RG0%-1%\\a"},  // once only
      {"[%RG7%%-1%\\a]", "\\a", "RG7\\a"},  // no separator in the value: nothing of it
      // The first "]" is the resolved value's; the item's own stays at the end.
      {"[%RG2%\\y]", "C:\\OddDir\\x.exe\\y]", "RG2\\y"},
      // Shift-JIS: trail bytes 0x5C, 0x5B and 0x5D are no separator and no bracket.
      {"[%RG4%%-1%ソ\\表ゼゾ]", "C:\\ソフト\\表ゼゾ\\ソ\\表ゼゾ", "RG4ソ\\表ゼゾ"},
      {"[%NNL%C:\\能\\ゾ]", "C:\\能\\ゾ", "NNLC:\\能\\ゾ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string path = c.path;
    if (size_t at = path.find("{W}"); at != std::string::npos) path.replace(at, 3, windows_);
    calls.clear();
    EXPECT_EQ(Direct(c.list), " \"" + path + "\"");
    EXPECT_EQ(Staged(c.list), "\"C:\\TEMP\\\" ZEWO\\*.*");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].stagingName, c.stagingName);
    EXPECT_EQ(calls[0].expandedPath, path);
  }
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(ExpandTest, ListsWithoutACompleteItem) {
  const char* lists[] = {"", "no items", "[%WIN%\\x", "%WIN%\\x]", "a] [%WIN%\\x]"};
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    calls.clear();
    EXPECT_EQ(Direct(list), "");
    EXPECT_EQ(Staged(list), "\"C:\\TEMP\\\" ZEWO\\*.*");
    EXPECT_TRUE(calls.empty());
  }
  // The list ends at a "]" that comes before the next "[".
  EXPECT_EQ(Direct("[%NNL%a] b] [%NNL%c]"), " \"a\"");
}

TEST_F(ExpandTest, AnEmptyRegistryGroupGivesZeroAfterItsReports) {
  EXPECT_EQ(Direct("[%RG3%\\z]"), " \"0\\z\"");
  const std::vector<RecordedBox> boxes = {
      ErrorBox("ルートキーの設定が間違っています"),
      {"ソフトがインストールされていないかレジストリキーが間違っているようです", "REG Error", 0x40}};
  EXPECT_EQ(recorder_.boxes, boxes);
}

TEST_F(ExpandTest, MinusOneStopsTheExpansionAtOnce) {
  EXPECT_EQ(Staged("[%NNL%C:\\a] [%RG5%\\x] [%NNL%C:\\b]"), "-1");
  EXPECT_EQ(calls.size(), 1u) << "later items are not looked at";
  EXPECT_TRUE(recorder_.boxes.empty());
  EXPECT_EQ(Direct("[%RG5%\\x]"), "-1");
}

TEST_F(ExpandTest, AnItemThatStagesNothingStopsUnlessOptional) {
  // %FNO% covers its own item only: the next item that stages nothing is reported.
  EXPECT_EQ(Staged("[%RG0%%FNO%\\a] [%RG7%\\b] [%NNL%c]", -1), "-1");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox("ファイルが見つかりません")});
  EXPECT_NE(ReadBytes("_errdb.TXT").find("ファイルが見つかりません / インストールされていないようです"),
            std::string::npos);

  recorder_.boxes.clear();
  calls.clear();
  EXPECT_EQ(Staged("[%RG0%%FNO%\\a] [%RG7%%FNO%\\b]", -1), "\"C:\\TEMP\\\" ZEWO\\*.*");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(recorder_.boxes.empty());

  // A staging area that could not be used was reported already: no second box.
  calls.clear();
  EXPECT_EQ(Staged("[%RG0%\\a]", kStagingRefused), "-1");
  EXPECT_TRUE(recorder_.boxes.empty());
}

// A value with a character Shift-JIS cannot hold is named in a report, and the item gets
// the failed lookup's "0" (no place here), never the value with a '?' (a wildcard) in it.
TEST_F(ExpandTest, AValueShiftJisCannotHoldIsNamedAndGivesNoPlace) {
  const std::wstring data = L"C:\\Games\\caf\u00e9";
  ASSERT_TRUE(SetRawValue(key_.path(), L"Accent", L"path",
                          REG_SZ, std::string(reinterpret_cast<const char*>(data.data()), data.size() * 2)));
  DefinitionCatalogue[0].registryRefs[8][0] = key_.path() + "\\Accent";
  DefinitionCatalogue[0].registryRefs[8][1] = "path";
  const std::string named = std::string(kValueNotShiftJis) + ": " + key_.path() + "\\Accent / path";

  EXPECT_EQ(Direct("[%RG8%\\save\\*.*]"), " \"0\\save\\*.*\"");
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox(named)});
  recorder_.boxes.clear();
  EXPECT_EQ(Staged("[%RG8%%FNO%\\save\\*.*] [%NNL%C:\\b]"), "\"C:\\TEMP\\\" ZEWO\\*.*");
  EXPECT_EQ(calls, (std::vector<StageCall>{{"RG8\\save\\*.*", "0\\save\\*.*", 0}, {"NNLC:\\b", "C:\\b", 0}}));
  EXPECT_EQ(recorder_.boxes, std::vector<RecordedBox>{ErrorBox(named)});
  EXPECT_EQ(ReadBytes("_errdb.TXT").find('?'), std::string::npos);
}

TEST_F(ExpandTest, IniValuesAreShownAndCanStopTheExpansion) {
  const std::string ini = scratch_.dir() + "\\game.ini";
  WriteBytes("game.ini", "[Paths]\r\nSave=D:\\Saves\\ソフト\r\n");
  auto& refs = DefinitionCatalogue[0].iniRefs;
  const std::string group0[] = {ini, "Paths", "Save", "-1"};
  const std::string group1[] = {ini, "Paths", "Missing", ""};
  const std::string group2[] = {ini, "Paths", "Missing", "-1"};
  for (int i = 0; i < 4; ++i) refs[0][i] = group0[i], refs[1][i] = group1[i], refs[2][i] = group2[i];

  EXPECT_EQ(Direct("[%IN0%\\a] [%IN1%\\b] [%IN0%%-1%]"), " \"D:\\Saves\\ソフト\\a\" \"\\b\" \"D:\\Saves\\\"");
  const RecordedBox found{"D:\\Saves\\ソフト", "INI情報", 0x40};
  const RecordedBox empty{"", "INI情報", 0x40};
  EXPECT_EQ(recorder_.boxes, (std::vector<RecordedBox>{found, empty, found}));

  recorder_.boxes.clear();
  EXPECT_EQ(Staged("[%IN2%\\a] [%NNL%C:\\b]"), "-1");
  EXPECT_EQ(recorder_.boxes, (std::vector<RecordedBox>{{"-1", "INI情報", 0x40}}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ExpandTest, SwitchCodeIsComparedAsAWhole) {
  EXPECT_EQ(ExpandPathMacros("[%NNL%C:\\a]", 0, "1 ", 0, Recorder(0)), "\"C:\\TEMP\\\" ZEWO\\*.*");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ExpandTest, AnEmptyTempFolderNamesTheWindowsTemporaryFolder) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  SetTempFolder("");
  EXPECT_EQ(Staged("[%NNL%C:\\a]"), "\"" + std::string(temp) + "\" ZEWO\\*.*");
}

}  // namespace
}  // namespace quillet
