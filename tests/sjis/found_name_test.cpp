// Found names as the program and the archiver library both give them back.
#include "sjis/found_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Copied(const std::wstring& name, size_t room = MAX_PATH) {
  std::string field(room, 'x');
  sjis::CopyFoundName(name.c_str(), field.data(), room);
  EXPECT_NE(field.find('\0'), std::string::npos) << "the field ends within its room";
  return field.substr(0, field.find('\0'));
}

TEST(FoundName, FitsEscapesOrIsMarkedButNeverCutInsideACharacter) {
  EXPECT_EQ(Copied(L"save.dat"), "save.dat");
  EXPECT_EQ(Copied(L"\u8868.txt"), "\x95\x5C.txt");                 // 表: trail byte 0x5C
  EXPECT_EQ(Copied(L"\uD55C\uAD6D.txt"), "<U+D55C><U+AD6D>.txt");  // 한국: no Shift-JIS form
  EXPECT_EQ(Copied(L"a\U0001F600"), "a<U+1F600>");                  // a surrogate pair is one character

  // 259 bytes fit a 260-byte field as they are.
  const std::wstring fits = L"a" + std::wstring(129, L'\u8868');
  EXPECT_EQ(Copied(fits), "a" + [] {
    std::string s;
    for (int i = 0; i < 129; ++i) s += "\x95\x5C";
    return s;
  }());
  // 130 double-byte characters (260 bytes) do not: cut between characters and marked,
  // so that the name opens nothing rather than a file of a shorter name.
  for (const std::wstring& tooLong : {std::wstring(130, L'\u8868'), L"a" + std::wstring(150, L'\u8868')}) {
    const std::string got = Copied(tooLong);
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got.substr(got.size() - 5), "<...>");
    EXPECT_LE(got.size(), 259u);
    const std::string kept = got.substr(0, got.size() - 5);
    const size_t lead = kept[0] == 'a' ? 1 : 0;
    EXPECT_EQ((kept.size() - lead) % 2, 0u) << "a character split";
    for (size_t i = lead; i < kept.size(); i += 2) EXPECT_EQ(kept.substr(i, 2), "\x95\x5C") << i;
  }
  // The short-name field is 14 bytes.
  EXPECT_EQ(Copied(L"\u8868\u8868\u8868\u8868\u8868\u8868\u8868.TXT", 14), "\x95\x5C\x95\x5C\x95\x5C\x95\x5C<...>");
}

}  // namespace
