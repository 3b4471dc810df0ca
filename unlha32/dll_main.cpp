// The library's one entry, exported at ordinal 1.
#include <windows.h>

#include <new>

#include "unlha32/commands.h"
#include "unlha32/progress.h"
#include "unlha32/result.h"

// Carries out one command line of the library's language (see the README) and returns
// 0 for success or one of the documented result codes. A short report goes to output:
// never more than size bytes, NUL-terminated whenever size is not 0; output may be null.
// window is not used: the library never shows anything of its own.
extern "C" int WINAPI ArchiverCommand(HWND window, LPCSTR commandLine, LPSTR output,
                                                            DWORD size) {
  (void)window;
  unlha::Report report;
  int code;
  try {
    code = unlha::RunCommand(commandLine ? commandLine : "", report);
  } catch (const std::bad_alloc&) {
    report.Fail(unlha::kInternal, "out of memory");
    code = unlha::kInternal;
  } catch (...) {
    report.Fail(unlha::kInternal, "internal error");
    code = unlha::kInternal;
  }
  report.CopyTo(output, size);
  return code;
}

// Asks for a call of `callback` after every entry that a later command packs, extracts
// or tests, with the entry's stored name and original size; null stops the calls. Runs
// on the caller's thread, inside ArchiverCommand. Exported by name only.
extern "C" void WINAPI ArchiverSetProgress(unlha::ProgressCallback callback, void* context) {
  unlha::SetProgressCallback(callback, context);
}

// As ArchiverSetProgress, but a non-zero answer of `callback` stops the command after the
// entry it reports: the command then returns kCancelled. Entries already extracted stay,
// each whole; an archive being written is not written at all. Exported by name only.
extern "C" void WINAPI ArchiverSetStoppableProgress(unlha::StoppableProgressCallback callback, void* context) {
  unlha::SetStoppableProgressCallback(callback, context);
}

// Asks for calls of `callback` while a later command packs, extracts or tests an entry:
// with its stored name, the bytes of it done so far and its original size, every 256 KiB
// or tenth of a second, whichever comes first. A non-zero answer stops the command there:
// it returns kCancelled, the entry is not written (nor the archive being written), and
// entries extracted before it stay, each whole. Independent of the two entries above;
// null stops the calls. Exported by name only.
extern "C" void WINAPI ArchiverSetEntryProgress(unlha::EntryProgressCallback callback, void* context) {
  unlha::SetEntryProgressCallback(callback, context);
}
