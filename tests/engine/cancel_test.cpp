// A run stopped by the user at each of its steps: a backup leaves no new archive and an
// empty staging area; a restore stopped before its copy-back has replaced nothing, and
// one stopped during it says which archive brings the state before back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup.h"
#include "engine/progress.h"
#include "engine/restore.h"
#include "engine/store.h"
#include "platform/syscalls_sjis.h"
#include "tests/engine/backup_fixture.h"
#include "tests/engine/tree_fixture.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/test_support.h"

namespace quillet {
namespace {

// Asks for the stop at the n-th file of one step (0: as the step begins), as the
// progress window's キャンセル button does between two files.
// Runs f with sink watching its progress; the sink is taken away again whatever f does.
template <typename F>
void RunWithSink(ProgressSink& sink, F f) {
  struct Scope {
    explicit Scope(ProgressSink* s) { SetProgressSink(s); }
    ~Scope() { SetProgressSink(nullptr); }
  } scope(&sink);
  f();
}

struct CancellingSink : ProgressSink {
  std::string step;
  int n = 0, seen = 0;
  std::string current;
  bool asked = false;
  std::string summary;
  void Step(const Text& s, uint64_t) override {
    current = s;
    if (current == step && n == 0) Ask();
  }
  void Advance(const Text&, uint64_t) override {
    if (current == step && ++seen == n) Ask();
  }
  void Finished(const Text& s) override { summary = s; }
  void Ask() {
    asked = true;
    RequestCancel();
  }
};

class CancelTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (IsSkipped()) return;
    Define("00a -r -x1", "[%RG0%%-1%\\save\\*.*]");
    for (int i = 0; i < 6; ++i) PutFile(game_ + "\\save\\f" + std::to_string(i) + ".sav", "file " + std::to_string(i));
    RunBackup(0);
    first_ = store_ + "\\260105_080142.LZH";
    ASSERT_TRUE(Exists(first_)) << ReadBytes("_errdb.TXT");
    firstBytes_ = ReadBytes(first_);
    archived_ = Tree(game_);
    recorder_.boxes.clear();
  }
  // Runs f with a sink that stops it as asked; true when the stop was asked.
  template <typename F>
  bool Stopped(const std::string& step, int n, F f, std::string* summary = nullptr) {
    CancellingSink sink;
    sink.step = step;
    sink.n = n;
    RunWithSink(sink, f);
    if (summary) *summary = sink.summary;
    return sink.asked;
  }
  void ExpectWorkAreasGone(const std::string& what) {
    for (const char* area : {"\\tmp\\ZEWO", "\\tmp\\ZEWOUNPK", "\\tmp\\ZEWOSAFE"})
      EXPECT_FALSE(Exists(root_ + area)) << what << ": " << area;
  }
  std::string first_, firstBytes_;
  Entries archived_;
};

TEST_F(CancelTest, ABackupStoppedAtAnyStepLeavesNoNewArchiveAndAnEmptyStagingArea) {
  PutFile(game_ + "\\save\\a.sav", "changed");
  const Entries files = Tree(game_);
  const struct {
    const char* step;
    int n;
  } cases[] = {{kStepCopying, 0}, {kStepCopying, 1}, {kStepCopying, 5}, {kStepPacking, 1},
               {kStepPacking, 7}, {kStepPacking, 8}, {kStepTesting, 1}, {kStepTesting, 8}};
  int second = 50;
  for (const auto& c : cases) {
    const std::string what = std::string(c.step) + " #" + std::to_string(c.n);
    fixedTime.second = second++;
    std::string summary;
    EXPECT_TRUE(Stopped(c.step, c.n, [] { RunBackup(0); }, &summary)) << what;
    EXPECT_EQ(summary, "") << what;
    EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]), std::vector<std::string>{"260105_080142.LZH"}) << what;
    EXPECT_EQ(ReadBytes(first_), firstBytes_) << what;
    EXPECT_EQ(Tree(game_), files) << what;
    EXPECT_EQ(Tree(store_).size(), 1u) << what << ": nothing else in the store, no temporary file";
    ExpectWorkAreasGone(what);
    EXPECT_TRUE(recorder_.boxes.empty()) << what << ": a stop asked for is no error; " << (recorder_.boxes.empty() ? "" : recorder_.boxes[0].text);
    recorder_.boxes.clear();
  }
  fixedTime.second = 42;
  // Not stopped, the same backup goes through and says what it saved.
  std::string summary;
  fixedTime.second = 59;
  EXPECT_FALSE(Stopped("none", 1, [] { RunBackup(0); }, &summary));
  fixedTime.second = 42;
  EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 2u);
  EXPECT_NE(summary.find("260105_080159.LZH"), std::string::npos) << summary;
  EXPECT_NE(summary.find("8 ファイル"), std::string::npos) << summary;
}

TEST_F(CancelTest, ARestoreStoppedBeforeItsCopyBackReplacesNothing) {
  PutFile(game_ + "\\save\\a.sav", "changed");
  PutFile(game_ + "\\save\\f3.sav", "changed too");
  PutFile(game_ + "\\save\\new.sav", "made after the backup");
  const Entries files = Tree(game_);
  // Keeping: 8 files copied aside, then 9 entries packed (with the list of created
  // files) and 9 tested.
  const struct {
    const char* step;
    int n;
  } cases[] = {{kStepTesting, 1},  {kStepTesting, 8}, {kStepUnpacking, 1}, {kStepUnpacking, 8},
               {kStepPlanning, 1}, {kStepKeeping, 0}, {kStepKeeping, 1},   {kStepKeeping, 9},
               {kStepKeeping, 17}, {kStepKeeping, 26}, {kStepRestoring, 0}};
  int minute = 10;
  for (const auto& c : cases) {
    const std::string what = std::string(c.step) + " #" + std::to_string(c.n);
    fixedTime.minute = minute++;
    std::string summary;
    EXPECT_TRUE(Stopped(c.step, c.n, [] { RestoreArchive(0, 'c', "260105_080142.LZH"); }, &summary)) << what;
    EXPECT_EQ(summary, "") << what;
    EXPECT_EQ(Tree(game_), files) << what;
    EXPECT_EQ(Tree(store_).size(), 1u) << what << ": no safety archive left, no temporary file";
    EXPECT_EQ(ReadBytes(first_), firstBytes_) << what;
    ExpectWorkAreasGone(what);
    EXPECT_TRUE(recorder_.boxes.empty()) << what;
    recorder_.boxes.clear();
  }
  fixedTime.minute = 1;
}

TEST_F(CancelTest, ARestoreStoppedDuringItsCopyBackStopsAfterAFileAndNamesTheArchiveOfTheStateBefore) {
  // Every file of the archive differs from its backup now.
  for (int i = 0; i < 6; ++i) PutFile(game_ + "\\save\\f" + std::to_string(i) + ".sav", "changed");
  PutFile(game_ + "\\save\\a.sav", "changed");
  quillet::SjisSetFileAttributes((game_ + "\\save\\sub\\b.sav").c_str(), FILE_ATTRIBUTE_NORMAL);
  PutFile(game_ + "\\save\\sub\\b.sav", "changed", FILE_ATTRIBUTE_READONLY);
  PutFile(game_ + "\\save\\new.sav", "made after the backup");
  const Entries before = Tree(game_);
  fixedTime.minute = 30;
  EXPECT_TRUE(Stopped(kStepRestoring, 2, [] { RestoreArchive(0, 'c', "260105_080142.LZH"); }));
  const std::string kept = "260105_083042" + std::string(kBeforeRestoreSuffix) + ".LZH";
  ASSERT_EQ(recorder_.boxes.size(), 1u) << ReadBytes("_errdb.TXT");
  EXPECT_NE(recorder_.boxes[0].text.find("\\ZEWOSTOR\\" + save_ + "\\" + kept), std::string::npos) << recorder_.boxes[0].text << " / " << kept;
  EXPECT_NE(recorder_.boxes[0].text.find("中止しました"), std::string::npos) << recorder_.boxes[0].text;
  ExpectWorkAreasGone("copy-back");
  // Two files are back, the others as they were.
  const Entries now = Tree(game_);
  int back = 0, untouched = 0;
  for (const auto& [path, content] : now) {
    if (archived_.count(path) && archived_.at(path) == content && before.at(path) != content) ++back;
    if (before.count(path) && before.at(path) == content) ++untouched;
  }
  EXPECT_EQ(back, 2);
  EXPECT_EQ(back + untouched, static_cast<int>(now.size()));

  // The safety archive brings the state before the restore back.
  recorder_.boxes.clear();
  fixedTime.minute = 31;
  RestoreArchive(0, 'c', kept);
  fixedTime.minute = 1;
  EXPECT_TRUE(recorder_.boxes.empty()) << ReadBytes("_errdb.TXT");
  EXPECT_EQ(Tree(game_), before);
}

// Watches one step for the bytes of a large file as the library reports them within it,
// and asks for the stop at the n-th such report (0: never).
struct WithinSink : ProgressSink {
  std::string step, current;
  size_t n = 0;
  std::vector<uint64_t> done;
  std::vector<std::string> names;
  bool asked = false;
  void Step(const Text& s, uint64_t) override { current = s; }
  void Advance(const Text&, uint64_t) override {}
  void Within(const Text& file, uint64_t bytes) override {
    if (current != step) return;
    done.push_back(bytes);
    names.push_back(file);
    if (done.size() == n) {
      asked = true;
      RequestCancel();
    }
  }
};

// Lines that pack to a fraction: the library takes a while over 4 MB of them.
std::string LargeSave() {
  std::string s;
  for (int i = 0; s.size() < (4u << 20); ++i) s += "slot " + std::to_string(i % 977) + " item " + std::to_string(i) + "\r\n";
  return s;
}

TEST_F(CancelTest, ALargeFileMovesTheProgressWithinItAndAStopThereEndsTheRunAsAStopBetweenFilesDoes) {
  PutFile(game_ + "\\save\\big.sav", LargeSave());
  const Entries files = Tree(game_);
  auto watch = [](const char* step, size_t n, auto run) {
    WithinSink sink;
    sink.step = step;
    sink.n = n;
    RunWithSink(sink, run);
    return sink;
  };
  int second = 20;
  for (const char* step : {kStepPacking, kStepTesting}) {
    fixedTime.second = second++;
    WithinSink sink = watch(step, 2, [] { RunBackup(0); });
    EXPECT_TRUE(sink.asked) << step;
    EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]), std::vector<std::string>{"260105_080142.LZH"}) << step;
    EXPECT_EQ(ReadBytes(first_), firstBytes_) << step;
    EXPECT_EQ(Tree(store_).size(), 1u) << step << ": nothing else in the store, no temporary file";
    EXPECT_EQ(Tree(game_), files) << step;
    ExpectWorkAreasGone(step);
    EXPECT_TRUE(recorder_.boxes.empty()) << step;
    recorder_.boxes.clear();
  }
  // Not stopped: the bytes go forward within the file, named by the user's path.
  for (const char* step : {kStepPacking, kStepTesting}) {
    fixedTime.second = second++;
    WithinSink sink = watch(step, 0, [] { RunBackup(0); });
    ASSERT_GE(sink.done.size(), 4u) << step;
    for (size_t i = 1; i < sink.done.size(); ++i) EXPECT_GT(sink.done[i], sink.done[i - 1]) << step;
    EXPECT_LE(sink.done.back(), LargeSave().size()) << step;
    EXPECT_NE(sink.names[0].find(game_ + "\\save\\big.sav"), std::string::npos) << sink.names[0];
  }
  const std::string last = "260105_0801" + std::to_string(second - 1) + ".LZH";
  ASSERT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 3u);
  // A restore stopped within the large file, as it is unpacked or kept aside, replaced nothing.
  PutFile(game_ + "\\save\\big.sav", LargeSave() + "changed");
  const Entries changed = Tree(game_);
  int minute = 40;
  for (const char* step : {kStepUnpacking, kStepKeeping}) {
    fixedTime.minute = minute++;
    WithinSink sink = watch(step, 2, [&] { RestoreArchive(0, 'c', last); });
    EXPECT_TRUE(sink.asked) << step;
    EXPECT_EQ(Tree(game_), changed) << step;
    EXPECT_EQ(ListArchives('c', DefinitionCatalogue[0]).size(), 3u) << step << ": no safety archive left";
    ExpectWorkAreasGone(step);
    EXPECT_TRUE(recorder_.boxes.empty()) << step;
    recorder_.boxes.clear();
  }
  fixedTime.second = 42;
  fixedTime.minute = 1;
}

}  // namespace
}  // namespace quillet
