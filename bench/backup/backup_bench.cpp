// backup_bench SOURCE WORK: backs up the tree SOURCE as a staged definition into the
// store on WORK's drive, restores it into the emptied SOURCE, then restores it again over
// the files (which first packs what it replaces), and prints the seconds of each step.
#include <windows.h>

#include <cstdio>
#include <string>

#include "archiver/archiver.h"
#include "core/drive_boxes.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "engine/backup.h"
#include "engine/restore.h"
#include "engine/store.h"
#include "platform/msgbox.h"

using namespace quillet;

static double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

template <class F>
static double Time(F f) {
  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  f();
  QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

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

  double backup = Time([] { RunBackup(0); });
  std::vector<std::string> names = ListArchives(drive, d);
  if (names.size() != 1 || boxes) {
    std::fprintf(stderr, "the backup did not make one archive\n");
    return 1;
  }
  std::string emptied = "cmd /c rmdir /s /q \"" + source + "\"";
  system(emptied.c_str());
  double restore = Time([&] { RestoreArchive(0, drive, names[0]); });
  double replace = Time([&] { RestoreArchive(0, drive, names[0]); });
  std::printf("backup %.2f\nrestore %.2f\nrestore-over %.2f\nboxes %d\n", backup, restore, replace, boxes);
  return boxes ? 1 : 0;
}
