// Other LHA tools judge our archives, and we judge theirs: lhasa and libarchive must
// list, test and extract what we write exactly; archives by lhasa's corpus tools and by
// jlha must decode here exactly as lhasa decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/codec/archive_util.h"
#include "tests/codec/hand_built.h"
#include "tests/codec/native_tools.h"
#include "tests/codec/pm2_stream.h"
#include "tests/codec/quirk_streams.h"
#include "unlha32/codec/dos_time.h"
#include "unlha32/codec/header.h"
#include "unlha32/codec/lzh_encoder.h"
#include "unlha32/codec/method.h"

namespace codec_test {
namespace {

std::string CorpusDir() { return CODEC_CORPUS_DIR; }

bool WriteArchive(const std::string& path, const Bytes& archive) { return !archive.empty() && WriteFileBytes(path, archive); }

class OracleReadsOurs : public ::testing::TestWithParam<lha::Method> {};

TEST_P(OracleReadsOurs, LhasaAndBsdtarExtractExactlyWhatWeWrote) {
  if (!HaveTool("lhasa") || !HaveTool("bsdtar")) GTEST_FAIL() << "lhasa or bsdtar is not installed";
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const auto files = VariedFiles();
  const std::string archive = tmp.path() + "/ours.lzh";
  ASSERT_TRUE(WriteArchive(archive, PackFiles(files, GetParam())));

  std::string out;
  EXPECT_EQ(RunCommand("lhasa t " + Quote(archive), &out), 0) << out;
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
  ASSERT_EQ(RunCommand("lhasa l " + Quote(archive), &out), 0) << out;
  size_t total = out.find(" Total ");
  ASSERT_NE(total, std::string::npos) << out;
  EXPECT_EQ(std::stoul(out.substr(total + 7)), files.size()) << out;

  const std::string byLhasa = tmp.path() + "/lhasa";
  fs::create_directory(byLhasa);
  ASSERT_EQ(RunCommand("cd " + Quote(byLhasa) + " && lhasa xq " + Quote(archive), &out), 0) << out;
  EXPECT_TRUE(ReadTree(byLhasa) == ExpectedTree(files, UnixName));
  // lhasa takes the time from the header's Unix time, which we derive from the DOS time.
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].folder) continue;
    struct stat st;
    ASSERT_EQ(::stat((byLhasa + "/" + UnixName(files[i].path)).c_str(), &st), 0) << files[i].path;
    EXPECT_EQ(static_cast<long long>(st.st_mtime), lha::DosTimeToUnix(MetaFor(files[i], i).dosTime)) << files[i].path;
  }

  // libarchive converts names by the code page we declare; a UTF-8 locale receives them.
  const std::string byBsdtar = tmp.path() + "/bsdtar";
  fs::create_directory(byBsdtar);
  ASSERT_EQ(RunCommand("cd " + Quote(byBsdtar) + " && LC_ALL=C.UTF-8 bsdtar -xf " + Quote(archive), &out), 0) << out;
  Tree got = ReadTree(byBsdtar), want = ExpectedTree(files, Utf8Name);
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, data] : want) {
    auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name;
    EXPECT_TRUE(it->second == data) << name;
  }
}

// Large files stored after a first look, and one packed again from its start after the
// look found a later part that shrinks, beside a packed one: both tools read them exactly.
TEST_P(OracleReadsOurs, LargeFilesStoredOrPackedAfterALookReadBackInBothTools) {
  if (!HaveTool("lhasa") || !HaveTool("bsdtar")) GTEST_FAIL() << "lhasa or bsdtar is not installed";
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const std::vector<TestFile> files = {
      {"noise.bin", RandomBytes(1u << 20, 60)},
      {"far.bin", FarRepeats(12)},
      {"late.bin", Joined({RandomBytes(700000, 61), TextBytes(500000, 62)})},
      {"text.txt", TextBytes(700000, 63)},
  };
  const std::string archive = tmp.path() + "/large.lzh";
  ASSERT_TRUE(WriteArchive(archive, PackFiles(files, GetParam())));
  std::string out;
  ASSERT_EQ(RunCommand("lhasa v " + Quote(archive), &out), 0) << out;
  const std::string packed = GetParam() == lha::Method::Lh7 ? "-lh7-" : "-lh5-";
  for (const auto& [name, method] : {std::pair<std::string, std::string>{"noise.bin", "-lh0-"},
                                     {"far.bin", "-lh0-"}, {"late.bin", packed}, {"text.txt", packed}}) {
    // One line per entry: its method, then its name last.
    size_t at = out.find(" " + name + "\n");
    ASSERT_NE(at, std::string::npos) << name << "\n" << out;
    const std::string line = out.substr(out.rfind('\n', at) + 1, at - out.rfind('\n', at));
    EXPECT_NE(line.find(method), std::string::npos) << name << ": " << line;
  }
  EXPECT_EQ(RunCommand("lhasa t " + Quote(archive), &out), 0) << out;
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
  for (const std::string tool : {"lhasa xq", "bsdtar -xf"}) {
    const std::string to = tmp.path() + "/" + tool.substr(0, 5);
    fs::create_directory(to);
    ASSERT_EQ(RunCommand("cd " + Quote(to) + " && " + tool + " " + Quote(archive), &out), 0) << out;
    EXPECT_TRUE(ReadTree(to) == ExpectedTree(files, UnixName)) << tool;
  }
}

// Shapes that reach the packer's choices: blocks cut between kinds of data and at the
// edge of a batch of symbols, a repeat exactly at the farthest distance and one just
// beyond it, matches of the shortest and longest lengths, cheap bytes where a short
// match costs more than literals, and a file that repeats the one before it (which a
// match must not reach). lhasa, decoding on its own, judges each.
Bytes CutBetweenKinds() {
  Bytes b = TextBytes(60000, 31);
  Bytes noise = RandomBytes(40000, 32);
  b.insert(b.end(), noise.begin(), noise.end());
  b.insert(b.end(), 30000, 0);
  Bytes text = TextBytes(60000, 33);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// Random bytes repeated from `distance` back, then zeros so that packing pays.
Bytes RepeatAt(size_t distance, uint64_t seed) {
  Bytes b = RandomBytes(distance, seed);
  b.insert(b.end(), b.begin(), b.begin() + 600);
  b.insert(b.end(), 20000, 0);
  return b;
}

Bytes ShortAndLongMatches() {
  Rng r(41);
  Bytes b(1000, 0);
  for (size_t run : {255, 256, 257, 258, 259, 512, 3, 4}) {
    for (int k = 0; k < 3; ++k) b.push_back(static_cast<uint8_t>(r.Next()));
    b.insert(b.end(), run, static_cast<uint8_t>('a' + run % 26));
  }
  for (int i = 0; i < 4000; ++i) {  // three-byte repeats between random bytes
    static const uint8_t kTri[] = {'x', 'y', 'z'};
    b.insert(b.end(), kTri, kTri + 3);
    b.push_back(static_cast<uint8_t>(r.Next()));
  }
  return b;
}

Bytes CheapRecords() {
  Rng r(51);
  Bytes b;
  for (int i = 0; i < 20000; ++i) {
    const uint8_t rec[] = {static_cast<uint8_t>(r.Next() % 200), 0, static_cast<uint8_t>(r.Next() % 100), 0,
                           static_cast<uint8_t>(r.Next() % 4 == 0 ? 3 : 0)};
    b.insert(b.end(), rec, rec + sizeof rec);
    if (r.Next() % 3 == 0) b.push_back(0);
  }
  return b;
}

TEST_P(OracleReadsOurs, LhasaDecodesTheShapesThatSteerThePacker) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  const size_t window = GetParam() == lha::Method::Lh7 ? 65536 : 8192;
  const std::vector<TestFile> files = {
      {"cut.dat", CutBetweenKinds()},
      {"edge.dat", RepeatAt(window - 1, 61)},
      {"beyond.dat", RepeatAt(window, 62)},
      {"lengths.dat", ShortAndLongMatches()},
      {"records.dat", CheapRecords()},
      {"again.dat", CheapRecords()},
  };
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const Bytes archive = PackFiles(files, GetParam());
  ASSERT_TRUE(WriteArchive(tmp.path() + "/a.lzh", archive));
  std::string out;
  ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq a.lzh", &out), 0) << out;
  lha::Status end;
  const auto entries = ReadArchive(archive, end);
  ASSERT_EQ(entries.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    EXPECT_TRUE(ReadFileBytes(tmp.path() + "/" + files[i].path) == files[i].data);
    EXPECT_EQ(entries[i].entry.method, GetParam() == lha::Method::Lh7 ? "-lh7-" : "-lh5-");
    EXPECT_TRUE(entries[i].data == files[i].data);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, OracleReadsOurs, ::testing::Values(lha::Method::Lh5, lha::Method::Lh7),
                         [](const ::testing::TestParamInfo<lha::Method>& i) {
                           return std::string(i.param == lha::Method::Lh7 ? "Lh7" : "Lh5");
                         });

// The packer keeps its buffers and prices from one file to the next; a change of
// method between files must start them afresh.
TEST(OracleReadsOursMixed, MethodsAlternatingInOneArchiveDecodeByLhasa) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  const Bytes text = TextBytes(90000, 71), records = CheapRecords();
  const struct {
    const char* name;
    lha::Method method;
    const Bytes& data;
  } files[] = {{"a.txt", lha::Method::Lh7, text},    {"b.txt", lha::Method::Lh5, text},
               {"c.dat", lha::Method::Lh5, records}, {"d.dat", lha::Method::Lh7, records},
               {"e.txt", lha::Method::Lh7, text},    {"f.dat", lha::Method::Lh5, records}};
  MemorySink sink;
  {
    lha::Writer w(sink);
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
      MemorySource src(files[i].data);
      ASSERT_EQ(w.AddFile(MetaFor({files[i].name, files[i].data}, i), src, files[i].method), lha::Status::Ok);
    }
    ASSERT_EQ(w.Finish(), lha::Status::Ok);
  }
  TempDir tmp;
  ASSERT_TRUE(WriteArchive(tmp.path() + "/m.lzh", sink.data));
  std::string out;
  ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq m.lzh", &out), 0) << out;
  for (const auto& f : files) EXPECT_TRUE(ReadFileBytes(tmp.path() + "/" + f.name) == f.data) << f.name;
  lha::Status end;
  const auto entries = ReadArchive(sink.data, end);
  ASSERT_EQ(entries.size(), 6u);
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(entries[i].entry.method, files[i].method == lha::Method::Lh7 ? "-lh7-" : "-lh5-") << files[i].name;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Supported(const std::string& method) {
  for (const char* m : {"-lh0-", "-lh1-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lhd-", "-lhx-", "-lz4-", "-lz5-", "-lzs-", "-pm0-", "-pm1-", "-pm2-", "-lh2-", "-lh3-"})
    if (method == m) return true;
  return false;
}

// How reading ends where it does not end at the end marker.
lha::Status ExpectedEnd(const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  if (name == "truncated.lzh") return lha::Status::Truncated;
  if (name == "h0_subdir.lzh") return lha::Status::BadHeader;  // names lost by its writer; lhasa lists nothing
  return lha::Status::End;
}

struct CorpusCounts {
  int compared = 0, unknown = 0;
  std::map<std::string, int> comparedBy;  // method -> entries
};

// Reads the archive inside `file` (searching past a program stub), extracts each entry
// and compares it with lhasa's extraction in `lhasaDir`.
// `start` is where the archive begins when the caller knows it.
void CompareWithLhasa(const std::string& file, const std::string& lhasaDir, CorpusCounts& counts,
                      long long start = -1) {
  Bytes bytes = ReadFileBytes(file);
  if (start < 0) {
    start = lha::FindArchiveStart(bytes.data(), bytes.size());
    ASSERT_GE(start, 0);
    const std::string ext = fs::path(file).extension().string();
    if (ext != ".exe" && ext != ".com") EXPECT_EQ(start, 0);
    else EXPECT_GT(start, 0);
  }
  bytes.erase(bytes.begin(), bytes.begin() + start);

  std::map<std::string, std::string> byLowerName;  // lhasa lower-cases names of DOS tools
  for (const auto& [rel, data] : ReadTree(lhasaDir)) byLowerName[Lower(rel)] = rel;
  const bool truncated = ExpectedEnd(file) == lha::Status::Truncated;
  std::vector<std::string> nonFolders;  // files and links: lhasa puts nothing beneath them
  bool lhasaGaveUp = false;            // and it stops at the first entry it cannot place

  MemorySource src(bytes);
  lha::Reader r(src);
  lha::Entry e;
  lha::Status s;
  while ((s = r.Next(e)) == lha::Status::Ok) {
    SCOPED_TRACE(e.path + " " + e.method);
    MemorySink sink;
    lha::Status x = r.Extract(sink);
    if (!Supported(e.method)) {
      EXPECT_EQ(x, lha::Status::UnknownMethod);
      ++counts.unknown;
      continue;
    }
    if (truncated) {
      EXPECT_EQ(x, lha::Status::Truncated);
      continue;
    }
    EXPECT_EQ(x, lha::Status::Ok);
    std::string safe;
    if (e.isDirectory || !lha::SafePath(e.path, safe)) continue;
    std::replace(safe.begin(), safe.end(), '\\', '/');
    const bool beneath = std::any_of(nonFolders.begin(), nonFolders.end(),
                                     [&](const std::string& p) { return Lower(safe).rfind(p + "/", 0) == 0; });
    nonFolders.push_back(Lower(safe));
    lhasaGaveUp = lhasaGaveUp || beneath;
    if (e.isSymlink || lhasaGaveUp) continue;
    auto it = byLowerName.find(Lower(safe));
    ASSERT_NE(it, byLowerName.end()) << "lhasa did not extract " << safe;
    EXPECT_TRUE(ReadFileBytes(lhasaDir + "/" + it->second) == sink.data);
    ++counts.compared;
    ++counts.comparedBy[e.method];
  }
  EXPECT_EQ(s, ExpectedEnd(file));
}

TEST(OurReaderOnTheirs, CorpusDecodesAsLhasaDoes) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  if (!fs::is_directory(CorpusDir())) GTEST_FAIL() << "no LHA corpus at " << CorpusDir();
  CorpusCounts counts;
  int archives = 0;
  for (const auto& entry : fs::recursive_directory_iterator(CorpusDir())) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".lzh" && ext != ".lzs" && ext != ".pma" && ext != ".exe" && ext != ".com"))
      continue;
    SCOPED_TRACE(entry.path().string());
    TempDir tmp;
    RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq " + Quote(entry.path().string()));  // fails on what it refuses
    CompareWithLhasa(entry.path().string(), tmp.path(), counts);
    ++archives;
  }
  EXPECT_GT(archives, 60);
  EXPECT_GT(counts.compared, 40);
  // The older methods in the corpus, each met with real data.
  for (const char* m : {"-lh1-", "-lz4-", "-lz5-", "-lzs-", "-pm1-"}) EXPECT_GT(counts.comparedBy[m], 1) << m;
}

// Another tool's Windows self-extractor that keeps data of its own between its image and
// the archive: the archive is found behind that data, and reads as lhasa reads it.
TEST(OurReaderOnTheirs, AnotherToolsProgramWithDataBeforeTheArchiveReadsAsLhasaDoes) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  const Bytes program = PeProgram(), data = ToolDataAfterImage();
  for (const char* rel : {"lha255e/subdir.lzh", "lha_unix114i/h2_lh5.lzh", "lha213/lh5_long.lzh", "lharc113/lh1.lzh"}) {
    SCOPED_TRACE(rel);
    const Bytes archive = ReadFileBytes(CorpusDir() + "/" + rel);
    ASSERT_FALSE(archive.empty()) << "missing from the corpus";
    Bytes sfx = program;
    sfx.insert(sfx.end(), data.begin(), data.end());
    sfx.insert(sfx.end(), archive.begin(), archive.end());
    TempDir tmp;
    const std::string file = tmp.path() + "/sfx.exe";
    ASSERT_TRUE(WriteFileBytes(file, sfx));

    const long long end = lha::ProgramImageEnd(sfx.data(), sfx.size());
    ASSERT_EQ(end, static_cast<long long>(program.size()));
    size_t at = 0;
    ASSERT_EQ(lha::FindAppendedArchive(sfx.data() + end, sfx.size() - static_cast<size_t>(end), at),
              lha::Appended::Archive);
    EXPECT_EQ(at, data.size());

    const std::string byLhasa = tmp.path() + "/lhasa";
    fs::create_directory(byLhasa);
    std::string out;
    ASSERT_EQ(RunCommand("cd " + Quote(byLhasa) + " && lhasa xq " + Quote(file), &out), 0) << out;
    size_t lhasaFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(byLhasa)) lhasaFiles += entry.is_regular_file();
    ASSERT_GT(lhasaFiles, 0u) << "lhasa extracted nothing";
    CorpusCounts counts;
    CompareWithLhasa(file, byLhasa, counts, end + static_cast<long long>(at));
    EXPECT_EQ(static_cast<size_t>(counts.compared), lhasaFiles) << "lhasa extracted what we did not";
  }
}

// Old Amiga tools stored folders as stored entries with a size and data; lhasa makes the
// folder (for the files beneath it), no file of it.
TEST(OurReaderOnTheirs, AmigaFoldersStoredWithDataReadAsLhasaReadsThem) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  const Bytes note = ToBytes("a folder's own bytes");
  const Bytes archive = Archive({
      Level1("-lh0-", "d/", note, {}, 'A'),
      Level1("-lh0-", "d/f.txt", ToBytes("beneath the folder"), {}, 'A'),
      Level0("next.txt", ToBytes("after the folder"), 0x20),
  });
  TempDir tmp;
  const std::string file = tmp.path() + "/amiga.lha";
  ASSERT_TRUE(WriteFileBytes(file, archive));
  const std::string byLhasa = tmp.path() + "/lhasa";
  fs::create_directory(byLhasa);
  std::string out;
  RunCommand("cd " + Quote(byLhasa) + " && lhasa xq " + Quote(file), &out);  // fails on the folder's "file" only
  ASSERT_TRUE(fs::is_directory(byLhasa + "/d")) << out;
  ASSERT_TRUE(fs::is_regular_file(byLhasa + "/d/f.txt")) << out;
  EXPECT_EQ(RunCommand("lhasa t " + Quote(file), &out), 0) << "lhasa tests the folder's data: " << out;

  CorpusCounts counts;
  CompareWithLhasa(file, byLhasa, counts, 0);
  EXPECT_EQ(counts.compared, 2);
  lha::Status end;
  auto entries = ReadArchive(archive, end);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].entry.isDirectory);
  EXPECT_EQ(entries[0].entry.size, note.size()) << "listed with the size it gives";
  EXPECT_EQ(entries[0].status, lha::Status::Ok) << "its data is checked";
}

TEST(OurReaderOnTheirs, JlhaArchivesOfEveryLevelAndMethodDecode) {
  if (!HaveTool("jlha")) GTEST_FAIL() << "jlha is not installed";
  TempDir tmp;
  std::vector<TestFile> files;
  for (const TestFile& f : VariedFiles())
    if (!f.folder && static_cast<unsigned char>(f.path[0]) < 0x80) files.push_back(f);  // jlha re-encodes other names
  for (const TestFile& f : files) {
    std::string path = tmp.path() + "/src/" + UnixName(f.path);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteFileBytes(path, f.data));
  }
  for (const char* level : {"0", "1", "2"}) {
    for (const char* method : {"5", "7"}) {
      const std::string want = std::string("-lh") + method + "-";
      SCOPED_TRACE(want + " level " + level);
      const std::string archive = tmp.path() + "/j" + level + method + ".lzh";
      std::string out;
      ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && jlha -a" + level + "o" + method + " " + Quote(archive) + " src", &out), 0)
          << out;
      MemorySource src(ReadFileBytes(archive));
      lha::Reader r(src);
      lha::Entry e;
      lha::Status s;
      size_t found = 0, packedWithIt = 0;
      while ((s = r.Next(e)) == lha::Status::Ok) {
        EXPECT_EQ(e.level, level[0] - '0');
        MemorySink sink;
        EXPECT_EQ(r.Extract(sink), lha::Status::Ok) << e.path;
        if (e.isDirectory) continue;
        packedWithIt += e.method == want;
        for (const TestFile& f : files) {
          if ("src\\" + f.path != e.path) continue;
          EXPECT_TRUE(sink.data == f.data) << e.path;
          ++found;
        }
      }
      EXPECT_EQ(s, lha::Status::End);
      EXPECT_EQ(found, files.size());
      EXPECT_GT(packedWithIt, 5u);
    }
  }
}

// -lh4-, -lh6- and -lhx- are only read in the field; packing them here (the writer offers
// none of them) gives streams whose decoding lhasa can judge.
template <class Params>
Bytes OneEntryArchive(const char* method, const Bytes& content) {
  lha::PackResult r;
  const Bytes packed = PackedLzh<Params>(content, r);
  if (packed.empty()) return Bytes();
  lha::Entry e;
  e.path = "f.bin";
  e.dosTime = kSomeDosTime;
  Bytes archive;
  if (lha::BuildLevel2Header(e, method, static_cast<uint32_t>(r.packed), static_cast<uint32_t>(r.size), r.crc,
                             archive) != lha::Status::Ok)
    return Bytes();
  archive.insert(archive.end(), packed.begin(), packed.end());
  archive.push_back(0);
  return archive;
}

TEST(OurReaderOnTheirs, Lh4Lh6AndLhxStreamsDecodeAsLhasaDecodesThem) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  Bytes content = TextBytes(150000, 21);
  Bytes noise = RandomBytes(20000, 22);
  content.insert(content.begin() + 70000, noise.begin(), noise.end());
  // -lhx- reaches back 512 KiB: noise seen again 200 KiB later is only cheap to it.
  Bytes far = content;
  const Bytes again = RandomBytes(60000, 23);
  far.insert(far.begin(), again.begin(), again.end());
  far.insert(far.end(), again.begin(), again.end());
  const Bytes lhx = OneEntryArchive<lha::Lhx>("-lhx-", far);
  ASSERT_LT(lhx.size() + 50000, OneEntryArchive<lha::Lh7>("-lh7-", far).size()) << "no match beyond 64 KiB";
  // An -lh7- stream is an -lhx- stream too: the same block format and count field, with
  // fewer position codes than -lhx- allows.
  const std::pair<const char*, std::pair<Bytes, Bytes>> archives[] = {
      {"-lh4-", {OneEntryArchive<lha::Lh4>("-lh4-", content), content}},
      {"-lh6-", {OneEntryArchive<lha::Lh6>("-lh6-", content), content}},
      {"-lhx-", {OneEntryArchive<lha::Lh7>("-lhx-", content), content}},
      {"-lhx-", {lhx, far}}};
  for (const auto& [method, pair] : archives) {
    const auto& [archive, original] = pair;
    SCOPED_TRACE(std::string(method) + ", " + std::to_string(original.size()) + " bytes");
    ASSERT_FALSE(archive.empty());
    TempDir tmp;
    ASSERT_TRUE(WriteArchive(tmp.path() + "/a.lzh", archive));
    std::string out;
    ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq a.lzh", &out), 0) << out;
    EXPECT_TRUE(ReadFileBytes(tmp.path() + "/f.bin") == original);
    lha::Status end;
    auto entries = ReadArchive(archive, end);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entry.method, method);
    EXPECT_EQ(entries[0].status, lha::Status::Ok);
    EXPECT_TRUE(entries[0].data == original);
  }
}

// No tool here writes -pm2-: streams packed from the format's facts, which lhasa must
// decode to the content first, tell whether ours reads them right.
TEST(OurReaderOnTheirs, Pm2StreamsDecodeAsLhasaDecodesThem) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  Bytes content = TextBytes(9000, 81);
  Bytes noise = RandomBytes(3000, 82);
  content.insert(content.end(), noise.begin(), noise.end());
  content.insert(content.end(), 700, 'z');                                  // copies of 256 at distance 1
  const Bytes again(content.begin() + 6000, content.begin() + 9000);
  content.insert(content.end(), again.begin(), again.end());  // repeats 6700 back
  Bytes text = TextBytes(12000, 83);
  content.insert(content.end(), text.begin(), text.end());
  for (bool resend : {false, true}) {
    SCOPED_TRACE(resend ? "code tree re-sent" : "code tree kept");
    const Bytes packed = PackPm2(content, resend);
    lha::Entry e;
    e.path = "f.bin";
    e.dosTime = kSomeDosTime;
    Bytes archive;
    ASSERT_EQ(lha::BuildLevel2Header(e, "-pm2-", static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(content.size()),
                                     lha::Crc16(content.data(), content.size()), archive),
              lha::Status::Ok);
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.push_back(0);
    TempDir tmp;
    ASSERT_TRUE(WriteArchive(tmp.path() + "/a.lzh", archive));
    std::string out;
    ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq a.lzh", &out), 0) << out;
    ASSERT_TRUE(ReadFileBytes(tmp.path() + "/f.bin") == content) << "the test's packer is wrong";
    lha::Status end;
    auto entries = ReadArchive(archive, end);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].status, lha::Status::Ok);
    EXPECT_TRUE(entries[0].data == content);
    // A damaged stream is reported, never taken for the content.
    Bytes damaged = archive;
    damaged[damaged.size() / 2] ^= 0x08;
    entries = ReadArchive(damaged, end);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].status, lha::Status::DataCrc);
  }
}

// jLHA's library writes the older methods its command line does not offer; lhasa must
// extract them to the content (where it reads the method), and so must we.
TEST(OurReaderOnTheirs, JlhaLegacyMethodsDecodeAsLhasaDecodesThem) {
  const std::string jar = "/usr/share/java/jlha.jar";
  if (!HaveTool("javac") || !HaveTool("java") || !HaveTool("lhasa") || !fs::exists(jar))
    GTEST_FAIL() << "java, javac, lhasa or the jLHA library is not installed";
  TempDir tmp;
  std::string out;
  ASSERT_EQ(RunCommand("javac -cp " + jar + " -d " + Quote(tmp.path()) + " " + Quote(std::string(CODEC_TEST_DIR) + "/JlhaPack.java"), &out), 0)
      << out;
  Bytes mixed = TextBytes(200000, 91);
  Bytes noise = RandomBytes(30000, 92);
  mixed.insert(mixed.begin() + 90000, noise.begin(), noise.end());
  mixed.insert(mixed.begin() + 20000, 5000, ' ');
  const std::vector<TestFile> files = {{"mixed.bin", mixed}, {"short.txt", ToBytes("   leading spaces")}, {"empty.txt", {}}};
  std::string names;
  for (const TestFile& f : files) {
    ASSERT_TRUE(WriteFileBytes(tmp.path() + "/" + f.path, f.data));
    names += " " + f.path;
  }
  // jLHA's -lh2- differs from LHA's in one count, which our reader tells by the CRC.
  for (const std::string method : {"-lh1-", "-lzs-", "-lz5-", "-lh2-", "-lh3-"}) {
    const bool lhasaReads = method != "-lh2-" && method != "-lh3-";  // else the content alone judges
    for (const char* level : {"0", "2"}) {
      SCOPED_TRACE(std::string(method) + " level " + level);
      const std::string dir = tmp.path() + "/" + method + level;
      fs::create_directory(dir);
      ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && java -cp .:" + jar + " JlhaPack " + Quote(dir + "/a.lzh") + " " +
                               method + " " + level + names,
                           &out),
                0)
          << out;
      if (lhasaReads) ASSERT_EQ(RunCommand("cd " + Quote(dir) + " && lhasa xq a.lzh", &out), 0) << out;
      lha::Status end;
      const auto entries = ReadArchive(ReadFileBytes(dir + "/a.lzh"), end);
      EXPECT_EQ(end, lha::Status::End);
      ASSERT_EQ(entries.size(), files.size());
      for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].path);
        if (lhasaReads) ASSERT_TRUE(ReadFileBytes(dir + "/" + files[i].path) == files[i].data) << "lhasa disagrees";
        if (i == 0) EXPECT_EQ(entries[i].entry.method, method);  // jLHA stores what does not shrink
        EXPECT_EQ(entries[i].status, lha::Status::Ok);
        EXPECT_TRUE(entries[i].data == files[i].data);
      }
    }
  }
}

// lhasa unwraps MacBinary by the same signs: it must give what our reader gives, case by
// case, which shows the hand-built wrappers are what a Mac archiver writes. This lhasa
// also wants the wrapper's time within a day of the header's, a check that later readers
// dropped as the Mac archiver's times do not always match; the cases that move the time
// are our own table's alone.
TEST(OurReaderOnTheirs, MacBinaryCasesComeOutAsLhasaUnwrapsThem) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  int compared = 0;
  for (const MacCase& c : MacCases()) {
    if (c.file.modified != kMacTimeOfHeaders) continue;
    ++compared;
    SCOPED_TRACE(c.name);
    Bytes wrapped;
    const Bytes archive = MacArchive(c, wrapped);
    TempDir tmp;
    ASSERT_TRUE(WriteArchive(tmp.path() + "/a.lzh", archive));
    std::string out;
    ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq a.lzh", &out), 0) << out;
    EXPECT_TRUE(ReadFileBytes(tmp.path() + "/" + UnixName(c.path)) == MacExpected(c, wrapped)) << "lhasa disagrees";
  }
  EXPECT_GT(compared, 15);
}

// lhasa decodes with spaces only: a stream packed against zeros fails there, while the
// same stream with the header of its space-filled decoding passes, so the stream is sound
// and only the window tells the two apart.
TEST(OurReaderOnTheirs, ZeroWindowStreamsFailInLhasaAndDecodeHere) {
  if (!HaveTool("lhasa")) GTEST_FAIL() << "lhasa is not installed";
  const Plan plan = ZeroLedPlan();
  const Bytes zeros = Expand(plan, 0), spaces = Expand(plan, ' ');
  for (const char* method : {"-lh1-", "-lh5-", "-lh6-", "-lh7-"}) {
    SCOPED_TRACE(method);
    const Bytes packed = PackPlan(method, plan);
    TempDir tmp;
    ASSERT_TRUE(WriteArchive(tmp.path() + "/zeros.lzh", Archive({PackedEntry(method, "z.bin", packed, zeros, 'U')})));
    ASSERT_TRUE(WriteArchive(tmp.path() + "/spaces.lzh", Archive({PackedEntry(method, "s.bin", packed, spaces, 'U')})));
    std::string out;
    EXPECT_NE(RunCommand("cd " + Quote(tmp.path()) + " && lhasa t zeros.lzh", &out), 0) << out;
    ASSERT_EQ(RunCommand("cd " + Quote(tmp.path()) + " && lhasa xq spaces.lzh", &out), 0) << out;
    EXPECT_TRUE(ReadFileBytes(tmp.path() + "/s.bin") == spaces) << "lhasa reads the stream otherwise";
    lha::Status end;
    const auto entries = ReadArchive(ReadFileBytes(tmp.path() + "/zeros.lzh"), end);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].status, lha::Status::Ok);
    EXPECT_TRUE(entries[0].data == zeros);
  }
}

}  // namespace
}  // namespace codec_test
