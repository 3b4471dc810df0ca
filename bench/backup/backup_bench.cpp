// backup_bench SOURCE WORK: backs up the tree SOURCE as a staged definition into the
// store on WORK's drive, restores it into the emptied SOURCE, then restores it again over
// the files (which first packs what it replaces), and prints the seconds of each flow
// and of each step of the second restore.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archiver/archiver.h"
#include "core/drive_boxes.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/backup.h"
#include "engine/progress.h"
#include "engine/restore.h"
#include "engine/store.h"
#include "platform/msgbox.h"

using namespace quillet;

namespace {

double Seconds() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) / double(f.QuadPart);
}

template <class F>
double Time(F f) {
  const double start = Seconds();
  f();
  return Seconds() - start;
}

// When each step began, by a short name of its own (the window's names are Japanese).
class StepClock : public ProgressSink {
 public:
  // A step met again (a restore wipes two areas) is told apart by a "2".
  void Step(const Text& step, uint64_t) override {
    const char* name = Name(step);
    for (const auto& [seen, when] : steps)
      if (std::string(seen) == name) name = Again(name);
    steps.push_back({name, Seconds()});
  }
  void Advance(const Text&, uint64_t) override {}
  std::vector<std::pair<const char*, double>> steps;

 private:
  static const char* Name(const Text& step) {
    const std::pair<const char*, const char*> names[] = {
        {kStepCopying, "copy"},     {kStepPacking, "pack"},   {kStepTesting, "test"},
        {kStepUnpacking, "unpack"}, {kStepPlanning, "plan"},  {kStepKeeping, "safety"},
        {kStepRestoring, "put-back"}, {kStepWiping, "wipe"}};
    for (const auto& [text, name] : names)
      if (step == text) return name;
    return "other";
  }
  static const char* Again(const char* name) {
    const std::pair<const char*, const char*> again[] = {{"wipe", "wipe2"}, {"copy", "copy2"}, {"pack", "pack2"}};
    for (const auto& [first, second] : again)
      if (std::string(name) == first) return second;
    return name;
  }
};

// Seconds of each step, a step ending where the next begins.
void PrintSteps(const char* what, const StepClock& clock, const char* first, double start, double end) {
  double at = start;
  const char* name = first;
  for (const auto& [step, when] : clock.steps) {
    std::printf("%s %s %.3f\n", what, name, when - at);
    name = step;
    at = when;
  }
  std::printf("%s %s %.3f\n", what, name, end - at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: backup_bench SOURCE WORK\n");
    return 2;
  }
  const std::string source = argv[1], work = argv[2];
  int boxes = 0;
  SetMessageBoxHook([&boxes](const std::string& text, const std::string&, unsigned) {
    std::fprintf(stderr, "box: %s\n", text.c_str());
    ++boxes;
    return IDOK;
  });
  if (!LoadArchiverLibrary()) {
    std::fprintf(stderr, "Unlha32.dll cannot be loaded\n");
    return 2;
  }
  SetCurrentDirectoryA(work.c_str());
  Settings.logEnabled = 0;
  SetTempFolder(work + "\\tmp\\");
  const char drive = work[0];
  TheDriveBoxes().mainDrive = [drive] { return drive; };
  BakList& d = DefinitionCatalogue[0];
  d.saveFolder = "QuilletBench";
  d.archiverSwitch = "00a -r -x1";
  d.fileList = "[%NNL%" + source + "\\*.*]";
  d.contentFlags = kHasFileList;
  rowMap[0] = 0;

  StepClock backupClock;
  SetProgressSink(&backupClock);
  const double backupStart = Seconds();
  RunBackup(0);
  const double backupEnd = Seconds(), backup = backupEnd - backupStart;
  SetProgressSink(nullptr);
  std::vector<std::string> names = ListArchives(drive, d);
  if (names.size() != 1 || boxes) {
    std::fprintf(stderr, "the backup did not make one archive\n");
    return 1;
  }
  std::string emptied = "cmd /c rmdir /s /q \"" + source + "\"";
  system(emptied.c_str());
  double restore = Time([&] { RestoreArchive(0, drive, names[0]); });
  StepClock clock;
  SetProgressSink(&clock);
  const double start = Seconds();
  RestoreArchive(0, drive, names[0]);
  const double end = Seconds();
  SetProgressSink(nullptr);
  std::printf("backup %.3f\nrestore %.3f\nrestore-over %.3f\nboxes %d\n", backup, restore, end - start, boxes);
  // Before the first step of a restore: the entry list; of a backup: the checks.
  PrintSteps("backup-step", backupClock, "start", backupStart, backupEnd);
  PrintSteps("step", clock, "list", start, end);
  return boxes ? 1 : 0;
}
