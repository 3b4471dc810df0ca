// The one crossing between Shift-JIS and UTF-16 that the program and the archiver library
// share: code page 932 named explicitly whatever the system's own, bytes that are no
// Shift-JIS refused, a character without a Shift-JIS form never given a look-alike (a best
// fit could name another file, or turn '¥' into a separator), zeros kept where they stand.
#include "sjis/convert.h"

#include <gtest/gtest.h>

#include <string>

#include "sjis/call_failed.h"

namespace {

// Literals are Shift-JIS in this build: "ソ" is 83 5C, "表" 95 5C, "能" 94 5C.
TEST(Convert, ShiftJisAndUtf16BothWays) {
  const struct {
    const char* what;
    std::string sjis;
    std::wstring wide;
  } sound[] = {
      {"ASCII", "plain.txt", L"plain.txt"},
      {"trail bytes 0x5C", "ソフト\\表\\能.dat", L"\u30bd\u30d5\u30c8\\\u8868\\\u80fd.dat"},
      {"half-width katakana", "\xb1\xb2", L"\uff71\uff72"},
      {"Greek and Cyrillic have Shift-JIS forms", "\x83\x9f\x84\x40", L"\u0391\u0410"},
      {"zeros inside, as registry data holds them", std::string("a\0表\0", 5), std::wstring(L"a\0\u8868\0", 4)},
      {"empty", "", L""},
  };
  for (const auto& c : sound) {
    SCOPED_TRACE(c.what);
    std::wstring wide = L"left over";
    ASSERT_TRUE(sjis::ToWide(c.sjis, wide));
    EXPECT_EQ(wide, c.wide);
    std::string narrow = "left over";
    ASSERT_TRUE(sjis::FromWide(c.wide, narrow));
    EXPECT_EQ(narrow, c.sjis);
    EXPECT_EQ(sjis::Escaped(c.wide), c.sjis);
    bool held = false;
    EXPECT_EQ(sjis::FromWideOrEscaped(c.wide, &held), c.sjis);
    EXPECT_TRUE(held);
  }

  const struct {
    const char* what;
    std::string sjis;
  } broken[] = {
      {"a lead byte at the end", "a\x81"},
      {"a lead byte before a byte that is no trail", "a\x81.txt"},
      {"a cell Shift-JIS leaves empty", "a\x85\x40.txt"},
      {"a lead byte before a zero", std::string("a\x81\0b", 4)},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    std::wstring wide = L"left over";
    EXPECT_FALSE(sjis::ToWide(c.sjis, wide));
    EXPECT_TRUE(wide.empty());
  }

  const struct {
    const char* what;
    std::wstring wide;
    std::string escaped;
  } unheld[] = {
      {"Hangul", L"\ud55c\uad6d.txt", "<U+D55C><U+AD6D>.txt"},
      {"an accent a best fit would drop", L"caf\u00e9.txt", "caf<U+00E9>.txt"},
      {"the yen sign a best fit would make a separator", L"a\u00a5b", "a<U+00A5>b"},
      {"a character outside the 16-bit plane", L"\U0001F600.txt", "<U+1F600>.txt"},
      {"a lone surrogate", std::wstring(L"a\xD800z"), "a<U+D800>z"},
      {"after a zero", std::wstring(L"v\0\u00e9", 3), std::string("v\0<U+00E9>", 10)},
  };
  for (const auto& c : unheld) {
    SCOPED_TRACE(c.what);
    std::string narrow;
    EXPECT_FALSE(sjis::FromWide(c.wide, narrow));
    EXPECT_EQ(sjis::Escaped(c.wide), c.escaped);
    bool held = true;
    EXPECT_EQ(sjis::FromWideOrEscaped(c.wide, &held), c.escaped);
    EXPECT_FALSE(held);
  }
  EXPECT_EQ(sjis::EscapedName(L"\ud55c.txt"), "<U+D55C>.txt") << "a name ends at its zero";
}

// Shown texts are never refused: what is no Shift-JIS still shows, the rest reads right.
TEST(Convert, ShownTextsAlwaysShow) {
  EXPECT_EQ(sjis::ShownText("バックアップ"), L"\u30d0\u30c3\u30af\u30a2\u30c3\u30d7");
  const std::wstring shown = sjis::ShownText("ok \x81");
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(0, 3), L"ok ");
}

// One line for a failed call, the system's text in Shift-JIS whatever the ANSI code page
// the run has (the test suite runs under 932 and 1252 both).
TEST(CallFailed, SubjectCallSystemTextAndNumber) {
  const std::string line = sjis::CallFailed("C:\\表\\a.txt", "CreateFileA", ERROR_FILE_NOT_FOUND);
  const std::string text = sjis::WindowsErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(line, "C:\\表\\a.txt (CreateFileA: " + text + " #2)");
  std::wstring wide;
  EXPECT_TRUE(sjis::ToWide(text, wide)) << "the system's text is Shift-JIS";
  wchar_t expected[512] = L"";
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0,
                           expected, 512, nullptr);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::wstring(expected).find(wide), 0u) << "the same text, its line end and full stop left off";
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  // An error Windows has no text for keeps its number.
  EXPECT_EQ(sjis::CallFailed("x", "ReadFile", 0x2FFFFFFF), "x (ReadFile: #805306367)");
}

}  // namespace
