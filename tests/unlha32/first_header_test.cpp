// A damaged first header is reported like any later one, in a plain archive and inside a
// program alike: never passed over for the next entry, nor for an archive stored inside.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/codec/hand_built.h"
#include "tests/unlha32/dll_support.h"

namespace unlha_test {
namespace {

using codec_test::Bytes;

const Bytes kFirst = codec_test::ToBytes("the first file");
const Bytes kSecond = codec_test::ToBytes("the second file, which must not stand alone");

size_t Find(const Bytes& b, const Bytes& s) {
  auto it = std::search(b.begin(), b.end(), s.begin(), s.end());
  return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}
size_t Find(const Bytes& b, const std::string& s) {
  auto it = std::search(b.begin(), b.end(), s.begin(), s.end());
  return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}

// Where the header CRC of a level-2 header at 0 is: in its extension of type 0.
size_t Level2CrcAt(const Bytes& b) {
  size_t total = b[0] | b[1] << 8, at = 26, size = b[24] | b[25] << 8;
  while (size != 0 && at + size <= total) {
    if (b[at] == 0x00) return at + 1;
    at += size;
    size = b[at - 2] | b[at - 1] << 8;
  }
  return std::string::npos;
}

// An archive of "first.txt" and "second.txt", and where its first header's fields are.
struct Sample {
  std::string what;
  Bytes bytes;
  int level;
  size_t nameAt;   // a byte of the first name
  size_t checkAt;  // the level 0/1 checksum, the level-2 header CRC
};

struct Field {
  const char* what;
  void (*damage)(Bytes& archive, const Sample& s);
  int code;
};

const Field kFields[] = {
    {"a bit of the name", [](Bytes& a, const Sample& s) { a[s.nameAt] ^= 0x01; }, 0x8007},
    {"the checksum or header CRC", [](Bytes& a, const Sample& s) { a[s.checkAt] ^= 0xFF; }, 0x8007},
    {"a size below the minimum",
     [](Bytes& a, const Sample& s) {
       a[0] = s.level < 2 ? 10 : 25;
       if (s.level == 2) a[1] = 0;
     },
     0x8006},
    {"a size of zero",
     [](Bytes& a, const Sample& s) {
       a[0] = 0;
       if (s.level == 2) a[1] = 0;
     },
     0x8006},
    {"the level", [](Bytes& a, const Sample&) { a[20] = 9; }, 0x8006},
};

// Where the archive sits: a plain file, or behind a program's own bytes.
enum class Holder { Plain, OurProgram, DosProgram, WindowsProgram, ComProgram };
const Holder kHolders[] = {Holder::Plain, Holder::OurProgram, Holder::DosProgram, Holder::WindowsProgram,
                           Holder::ComProgram};
const char* HolderName(Holder h) {
  switch (h) {
    case Holder::Plain: return "plain .lzh";
    case Holder::OurProgram: return "our self-extracting program";
    case Holder::DosProgram: return "an MS-DOS self-extractor";
    case Holder::WindowsProgram: return "another tool's Windows self-extractor";
    case Holder::ComProgram: return "a .com self-extractor";
  }
  return "?";
}

// An MS-DOS program of 1000 bytes, as its header says, quoting a method id in its text.
Bytes DosStub() {
  Bytes stub(1000, 0x90);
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

// A Windows program of two sections ending at 0x800, then zero padding as some tools
// leave before the archive. Its text quotes method ids, and its data holds what looks
// like a header of an archive inside, which must not be taken for the first one.
Bytes WindowsStub() {
  Bytes stub(0x800 + 0x40, 0);
  auto put16 = [&](size_t at, unsigned v) {
    stub[at] = v & 0xFF;
    stub[at + 1] = v >> 8 & 0xFF;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  stub[0] = 'M';
  stub[1] = 'Z';
  put32(0x3C, 0x80);
  std::copy_n("PE\0\0", 4, stub.begin() + 0x80);
  put16(0x84, 0x8664);  // machine
  put16(0x86, 2);       // sections
  put16(0x94, 0xF0);    // optional header size
  const size_t table = 0x84 + 20 + 0xF0;
  const uint32_t sections[2][2] = {{0x200, 0x400}, {0x600, 0x200}};  // raw offset, raw size
  for (size_t i = 0; i < 2; ++i) {
    put32(table + i * 40 + 16, sections[i][1]);
    put32(table + i * 40 + 20, sections[i][0]);
  }
  std::fill(stub.begin() + 0x200, stub.begin() + 0x600, 0x90);
  const std::string text = "unpacks -lh5- and -lh7- archives";
  std::copy(text.begin(), text.end(), stub.begin() + 0x300);
  const Bytes inside = codec_test::Level0("inside.txt", codec_test::ToBytes("no"), 0x20);
  std::copy(inside.begin(), inside.end(), stub.begin() + 0x640);
  return stub;
}

// A .com program: code from the first byte on, nothing that tells where it ends.
Bytes ComStub() {
  Bytes stub(700, 0x90);
  stub[0] = 0xEB;
  stub[1] = 0x60;
  return stub;
}

class FirstHeader : public ::testing::Test {
 protected:
  std::vector<Sample> Samples() {
    std::vector<Sample> out;
    std::string src = dir.path("src\\");
    MakeFolders(src);
    WriteBytes(src + "first.txt", kFirst);
    WriteBytes(src + "second.txt", kSecond);
    std::string ours = dir.path("ours.lzh");
    EXPECT_EQ(Archiver("a " + ours + " \"" + src + "\" first.txt second.txt").code, 0);
    Bytes b = ReadBytes(ours);
    out.push_back({"written by the library", b, 2, Find(b, "first.txt"), Level2CrcAt(b)});
    using codec_test::Archive;
    out.push_back({"hand-built level 0",
                   Archive({codec_test::Level0("first.txt", kFirst, 0x20), codec_test::Level0("second.txt", kSecond, 0x20)}),
                   0, 22, 1});
    out.push_back({"hand-built level 1",
                   Archive({codec_test::Level1("-lh0-", "first.txt", kFirst, {}),
                            codec_test::Level1("-lh0-", "second.txt", kSecond, {})}),
                   1, 22, 1});
    out.push_back({"hand-built level 2",
                   Archive({codec_test::Level2("first.txt", kFirst), codec_test::Level2("second.txt", kSecond)}), 2,
                   Find(Archive({codec_test::Level2("first.txt", kFirst)}), "first.txt"), codec_test::kLevel2CrcAt});
    return out;
  }

  // The archive in its holder, written to a file; the archive's offset in it through at.
  std::string Hold(Holder h, const Bytes& archive, const std::string& name, size_t& at) {
    Bytes file;
    switch (h) {
      case Holder::Plain: file = archive; break;
      case Holder::DosProgram: file = DosStub(); break;
      case Holder::WindowsProgram: file = WindowsStub(); break;
      case Holder::ComProgram: file = ComStub(); break;
      case Holder::OurProgram: {
        std::string plain = dir.path(name + ".lzh");
        WriteBytes(plain, archive);
        CallResult s = Archiver("s " + plain + " " + dir.path());
        EXPECT_EQ(s.code, 0) << s.report;
        file = ReadBytes(dir.path(name + ".exe"));
        at = Find(file, Bytes(archive.begin(), archive.begin() + 24));
        EXPECT_NE(at, std::string::npos);
        return dir.path(name + ".exe");
      }
    }
    at = file.size();
    if (h != Holder::Plain) file.insert(file.end(), archive.begin(), archive.end());
    if (h == Holder::Plain) at = 0;
    const char* ext = h == Holder::Plain ? ".lzh" : h == Holder::ComProgram ? ".com" : ".exe";
    WriteBytes(dir.path(name + ext), file);
    return dir.path(name + ext);
  }

  TempDir dir;
};

TEST_F(FirstHeader, SoundArchivesReadInEveryHolder) {
  int n = 0;
  for (const Sample& s : Samples()) {
    for (Holder h : kHolders) {
      SCOPED_TRACE(s.what + " in " + HolderName(h));
      size_t at = 0;
      std::string file = Hold(h, s.bytes, "sound" + std::to_string(n++), at);
      CallResult t = Archiver("t " + file);
      EXPECT_EQ(t.code, 0) << t.report;
      CallResult l = Archiver("l " + file);
      EXPECT_NE(l.report.find(" first.txt\r\n"), std::string::npos) << l.report;
      EXPECT_NE(l.report.find(" second.txt\r\n"), std::string::npos) << l.report;
      EXPECT_EQ(l.report.find("inside.txt"), std::string::npos) << l.report;
      std::string out = dir.path("o" + std::to_string(n) + "\\");
      EXPECT_EQ(Archiver("x " + file + " \"" + out + "\"").code, 0);
      EXPECT_EQ(ReadBytes(out + "first.txt"), kFirst);
      EXPECT_EQ(ReadBytes(out + "second.txt"), kSecond);
    }
  }
}

TEST_F(FirstHeader, DamageIsReportedAndNoLaterEntryStandsIn) {
  int n = 0;
  for (const Sample& s : Samples()) {
    for (const Field& f : kFields) {
      for (Holder h : kHolders) {
        SCOPED_TRACE(s.what + ", " + f.what + ", in " + HolderName(h));
        size_t at = 0;
        std::string file = Hold(h, s.bytes, "damaged" + std::to_string(n++), at);
        Bytes b = ReadBytes(file);
        Bytes archive(b.begin() + static_cast<long>(at), b.end());
        f.damage(archive, s);
        std::copy(archive.begin(), archive.end(), b.begin() + static_cast<long>(at));
        WriteBytes(file, b);

        CallResult t = Archiver("t " + file);
        EXPECT_EQ(t.code, f.code) << t.report;
        CallResult l = Archiver("l " + file);
        EXPECT_EQ(l.code, f.code) << l.report;
        EXPECT_EQ(l.report.find("second.txt"), std::string::npos) << l.report;
        EXPECT_EQ(l.report.find("inside.txt"), std::string::npos) << l.report;
        std::string out = dir.path("o" + std::to_string(n) + "\\");
        CallResult x = Archiver("x " + file + " \"" + out + "\"");
        EXPECT_EQ(x.code, f.code) << x.report;
        EXPECT_TRUE(ListTree(out).empty()) << "extracted: " << ListTree(out).front();
      }
    }
  }
}

TEST_F(FirstHeader, AStoredArchiveInsideNeverStandsInForTheOuterOne) {
  std::string src = dir.path("in\\");
  MakeFolders(src);
  WriteText(src + "nested1.txt", "inner one");
  WriteText(src + "nested2.txt", "inner two");
  ASSERT_EQ(Archiver("a -m0 " + dir.path("inner.lzh") + " \"" + src + "\" nested1.txt nested2.txt").code, 0);
  WriteText(dir.path("outer.txt"), "outer");
  std::string outer = dir.path("outer.lzh");
  ASSERT_EQ(Archiver("a -m0 " + outer + " \"" + dir.path() + "\" inner.lzh outer.txt").code, 0);
  Bytes sound = ReadBytes(outer);
  ASSERT_NE(Find(sound, "nested1.txt"), std::string::npos) << "the inner archive is stored as it is";
  Sample s = {"outer", sound, 2, Find(sound, "inner.lzh"), 0};
  int n = 0;
  for (Holder h : kHolders) {
    SCOPED_TRACE(HolderName(h));
    size_t at = 0;
    std::string file = Hold(h, sound, "nested" + std::to_string(n++), at);
    Bytes b = ReadBytes(file);
    b[at + s.nameAt] ^= 0x02;  // "inner.lzh" -> "knner.lzh"
    WriteBytes(file, b);
    CallResult l = Archiver("l " + file);
    EXPECT_EQ(l.code, 0x8007) << l.report;
    EXPECT_EQ(l.report.find("nested1.txt"), std::string::npos) << l.report;
    std::string out = dir.path("o" + std::to_string(n) + "\\");
    CallResult x = Archiver("x " + file + " \"" + out + "\"");
    EXPECT_EQ(x.code, 0x8007) << x.report;
    EXPECT_TRUE(ListTree(out).empty()) << "extracted: " << ListTree(out).front();
  }
}

TEST_F(FirstHeader, FilesThatAreNoArchiveAreRefused) {
  Bytes zeroSize = codec_test::Archive({codec_test::Level0("first.txt", kFirst, 0x20)});
  zeroSize[0] = 0;  // an end marker, were it not for the header behind it
  const struct {
    const char* name;
    Bytes bytes;
    int code;
  } cases[] = {
      {"empty.lzh", {}, 0x8006},
      {"text.lzh", codec_test::ToBytes("plain text that only sits where an archive should"), 0x8006},
      {"stub.exe", DosStub(), 0x8006},
      {"stub.com", ComStub(), 0x8006},
      {"size0.lzh", zeroSize, 0x8006},
      {"end_marker.lzh", Bytes{0}, 0x800B},  // an empty archive: sound, but nothing in it to test
      {"padded_end.lzh", Bytes{0, 0x1A, 0x1A, 0}, 0x800B},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.path(c.name), c.bytes);
    CallResult t = Archiver("t " + dir.path(c.name));
    EXPECT_EQ(t.code, c.code) << c.name << "\n" << t.report;
  }
  // An .com self-extractor of another tool is still found.
  CallResult com = Archiver("l " + Corpus("lharc113/sfx.com"));
  EXPECT_EQ(com.code, 0) << com.report;
  EXPECT_NE(com.report.find("-lh1-"), std::string::npos) << com.report;
}

}  // namespace
}  // namespace unlha_test
