// A caller's progress callback that answers "stop": the command ends at the next entry,
// leaves every file it wrote whole and no archive half-written, and says so by its code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/unlha32/dll_support.h"

namespace unlha_test {
namespace {

constexpr int kCancelled = 0x8015;

using Stoppable = int(WINAPI*)(void*, const char*, unsigned long long);
using SetStoppable = void(WINAPI*)(Stoppable, void*);

struct Counter {
  int seen = 0;
  int stopAfter = 0;  // 0: never
};

int WINAPI CountAndMaybeStop(void* context, const char*, unsigned long long) {
  auto* c = static_cast<Counter*>(context);
  ++c->seen;
  return c->stopAfter != 0 && c->seen >= c->stopAfter;
}

class StoppableProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    Archiver("l nothing.lzh");  // loads the library
    HMODULE dll = GetModuleHandleA("Unlha32.dll");
    ASSERT_NE(dll, nullptr) << "Unlha32.dll is not loaded from the test's folder";
    set_ = reinterpret_cast<SetStoppable>(reinterpret_cast<void*>(GetProcAddress(dll, "ArchiverSetStoppableProgress")));
    ASSERT_NE(set_, nullptr) << "the library exports no ArchiverSetStoppableProgress";
    MakeFolders(dir.path("src"));
    for (int i = 0; i < 6; ++i) WriteText(dir.path("src\\f" + std::to_string(i) + ".txt"), std::string(3000 + i, 'a' + i));
  }
  void TearDown() override {
    if (set_) set_(nullptr, nullptr);
  }
  int Run(const std::string& command, int stopAfter) {
    counter = Counter{0, stopAfter};
    set_(CountAndMaybeStop, &counter);
    int code = Archiver(command).code;
    set_(nullptr, nullptr);
    return code;
  }
  TestFolder dir;
  Counter counter;
  SetStoppable set_ = nullptr;
};

TEST_F(StoppableProgress, PackStoppedWritesNoArchiveAndLeavesAnEarlierOneAsItWas) {
  const std::string fresh = dir.path("fresh.lzh");
  EXPECT_EQ(Run("a \"" + fresh + "\" \"" + dir.path("src\\") + "\" *.txt", 2), kCancelled);
  EXPECT_EQ(counter.seen, 2);
  EXPECT_FALSE(FileExists(fresh));

  const std::string earlier = dir.path("earlier.lzh");
  ASSERT_EQ(Run("a \"" + earlier + "\" \"" + dir.path("src\\") + "\" f0.txt", 0), 0);
  const std::vector<unsigned char> before = ReadBytes(earlier);
  EXPECT_EQ(Run("a \"" + earlier + "\" \"" + dir.path("src\\") + "\" *.txt", 3), kCancelled);
  EXPECT_EQ(ReadBytes(earlier), before);
  // Nothing but the two names the test made: no temporary file of the library is left.
  std::string root = dir.path();
  root.pop_back();
  EXPECT_EQ(ListTree(root).size(), 1u + 6u + 1u) << "src\\, its six files and earlier.lzh";
}

TEST_F(StoppableProgress, ExtractAndTestStopAfterTheEntryThatAskedAndKeepWhatWasWrittenWhole) {
  const std::string archive = dir.path("all.lzh");
  ASSERT_EQ(Run("a \"" + archive + "\" \"" + dir.path("src\\") + "\" *.txt", 0), 0);
  EXPECT_EQ(counter.seen, 6) << "a callback answering 0 lets every entry through";

  EXPECT_EQ(Run("x -y1 \"" + archive + "\" \"" + dir.path("out\\") + "\"", 2), kCancelled);
  std::vector<std::string> out = ListTree(dir.path("out"));
  ASSERT_EQ(out.size(), 2u);
  for (const std::string& name : out) EXPECT_EQ(ReadText(dir.path("out\\" + name)), ReadText(dir.path("src\\" + name)));

  EXPECT_EQ(Run("t \"" + archive + "\"", 1), kCancelled);
  EXPECT_EQ(counter.seen, 1);
  EXPECT_EQ(Run("t \"" + archive + "\"", 0), 0);
}

// Reports within an entry: a large file's bytes are reported while they pass, packed,
// tested and extracted alike, and an answer "stop" there ends the command at once with
// nothing of the entry written.
using WithinEntry = int(WINAPI*)(void*, const char*, unsigned long long, unsigned long long);
using SetWithinEntry = void(WINAPI*)(WithinEntry, void*);

struct Report {
  std::string name;
  unsigned long long done, size;
};

struct Recorder {
  std::vector<Report> within;
  std::vector<std::string> entries;
  size_t stopAt = 0;  // 0: never; else stop at this report within an entry
};

int WINAPI RecordWithin(void* context, const char* name, unsigned long long done, unsigned long long size) {
  auto* r = static_cast<Recorder*>(context);
  r->within.push_back({name, done, size});
  return r->stopAt != 0 && r->within.size() >= r->stopAt;
}

int WINAPI RecordEntry(void* context, const char* name, unsigned long long) {
  static_cast<Recorder*>(context)->entries.push_back(name);
  return 0;
}

// Bytes that pack to about a third (words) or not at all (noise).
std::vector<unsigned char> Made(size_t n, bool words, unsigned seed) {
  std::vector<unsigned char> b(n);
  static const char* const kWords[] = {"save ", "slot ", "level ", "item ", "player\r\n", "0 ", "255 ", "ON "};
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n;) {
    x = x * 1103515245u + 12345u;
    if (!words) {
      b[i++] = static_cast<unsigned char>(x >> 16);
      continue;
    }
    for (const char* w = kWords[(x >> 16) % 8]; *w && i < n; ++w) b[i++] = static_cast<unsigned char>(*w);
  }
  return b;
}

class EntryProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    Archiver("l nothing.lzh");  // loads the library
    HMODULE dll = GetModuleHandleA("Unlha32.dll");
    ASSERT_NE(dll, nullptr) << "Unlha32.dll is not loaded from the test's folder";
    within_ = reinterpret_cast<SetWithinEntry>(reinterpret_cast<void*>(GetProcAddress(dll, "ArchiverSetEntryProgress")));
    ASSERT_NE(within_, nullptr) << "the library exports no ArchiverSetEntryProgress";
    entry_ = reinterpret_cast<SetStoppable>(reinterpret_cast<void*>(GetProcAddress(dll, "ArchiverSetStoppableProgress")));
    ASSERT_NE(entry_, nullptr) << "the library exports no ArchiverSetStoppableProgress";
    MakeFolders(dir.path("src"));
    WriteText(dir.path("src\\a_small.txt"), std::string(5000, 's'));
    WriteBytes(dir.path("src\\b_words.dat"), Made(6u << 20, true, 1));
    WriteBytes(dir.path("src\\c_noise.dat"), Made(3u << 20, false, 2));
  }
  void TearDown() override {
    if (within_) within_(nullptr, nullptr);
    if (entry_) entry_(nullptr, nullptr);
  }
  int Run(const std::string& command, size_t stopAt) {
    rec = Recorder();
    rec.stopAt = stopAt;
    within_(RecordWithin, &rec);
    entry_(RecordEntry, &rec);
    int code = Archiver(command).code;
    within_(nullptr, nullptr);
    entry_(nullptr, nullptr);
    return code;
  }
  std::string Pack(const std::string& archive) {
    return "a \"" + archive + "\" \"" + dir.path("src\\") + "\" a_small.txt b_words.dat c_noise.dat";
  }
  TestFolder dir;
  Recorder rec;
  SetWithinEntry within_ = nullptr;
  SetStoppable entry_ = nullptr;
};

TEST_F(EntryProgress, LargeEntriesReportTheirBytesWhilePackedTestedAndExtracted) {
  const std::string archive = dir.path("all.lzh");
  const std::string commands[] = {Pack(archive), "t \"" + archive + "\"",
                                  "x -y1 \"" + archive + "\" \"" + dir.path("out\\") + "\""};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    ASSERT_EQ(Run(command, 0), 0);
    // The entry-by-entry calls stay one per entry, as callers of the older entries expect.
    EXPECT_EQ(rec.entries, (std::vector<std::string>{"a_small.txt", "b_words.dat", "c_noise.dat"}));
    for (const auto& [name, size] : {std::pair<std::string, unsigned long long>{"b_words.dat", 6u << 20},
                                     {"c_noise.dat", 3u << 20}}) {
      std::vector<unsigned long long> done;
      for (const Report& r : rec.within) {
        if (r.name != name) continue;
        EXPECT_EQ(r.size, size) << name;
        done.push_back(r.done);
      }
      // Every 256 KiB, give or take what one read or write carries.
      EXPECT_GE(done.size(), size / (512 * 1024) - 1) << name;
      for (size_t i = 0; i < done.size(); ++i) {
        EXPECT_GT(done[i], i ? done[i - 1] : 0) << name << " reports go forward only";
        EXPECT_LE(done[i], size) << name;
      }
    }
  }
  EXPECT_EQ(ReadBytes(dir.path("out\\b_words.dat")), ReadBytes(dir.path("src\\b_words.dat")));
  EXPECT_EQ(ReadBytes(dir.path("out\\c_noise.dat")), ReadBytes(dir.path("src\\c_noise.dat")));
}

TEST_F(EntryProgress, AStopWithinAnEntryLeavesNoArchiveNoPartFileAndEarlierArchivesAsTheyWere) {
  const std::string archive = dir.path("all.lzh");
  ASSERT_EQ(Run(Pack(archive), 0), 0);
  const std::vector<unsigned char> whole = ReadBytes(archive);
  struct Case {
    const char* what;
    std::string command;
    std::vector<std::string> entriesDone;  // whole before the stop
  };
  const Case cases[] = {
      {"pack, words", Pack(dir.path("fresh.lzh")), {"a_small.txt"}},
      {"pack over an earlier archive", Pack(archive), {"a_small.txt"}},
      {"test", "t \"" + archive + "\"", {"a_small.txt"}},
      {"extract", "x -y1 \"" + archive + "\" \"" + dir.path("out\\") + "\"", {"a_small.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.command, 3), kCancelled);
    ASSERT_EQ(rec.within.size(), 3u) << "no report after the one that asked to stop";
    EXPECT_EQ(rec.within.back().name, "b_words.dat");
    EXPECT_LT(rec.within.back().done, rec.within.back().size) << "stopped in the middle";
    EXPECT_EQ(rec.entries, c.entriesDone);
  }
  EXPECT_FALSE(FileExists(dir.path("fresh.lzh")));
  EXPECT_EQ(ReadBytes(archive), whole);
  // The extraction kept the whole entry before the stop and nothing of the one stopped.
  EXPECT_EQ(ListTree(dir.path("out")), std::vector<std::string>{"a_small.txt"});
  EXPECT_EQ(ReadText(dir.path("out\\a_small.txt")), std::string(5000, 's'));
  std::string root = dir.path();
  root.pop_back();
  EXPECT_EQ(ListTree(root).size(), 1u + 3u + 1u + 1u + 1u) << "src\\, its three files, all.lzh, out\\ and its one file";
  EXPECT_EQ(Run("t \"" + archive + "\"", 0), 0);
}

}  // namespace
}  // namespace unlha_test
