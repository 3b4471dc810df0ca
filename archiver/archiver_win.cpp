#include "archiver/archiver.h"

#include <windows.h>

#include "platform/syscalls.h"

namespace quillet {

namespace {

// The library's one entry, imported by ordinal 1.
using CommandEntry = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);

HMODULE library = nullptr;
CommandEntry entry = nullptr;

// The library's optional progress entry, by name, and the program's function behind it.
using ProgressCallback = void(WINAPI*)(void* context, const char* name, unsigned long long bytes);
using ProgressEntry = void(WINAPI*)(ProgressCallback callback, void* context);
using StoppableCallback = int(WINAPI*)(void* context, const char* name, unsigned long long bytes);
using StoppableEntry = void(WINAPI*)(StoppableCallback callback, void* context);
ArchiverProgressFunction progressFunction = nullptr;
void* progressContext = nullptr;
using EntryCallback = int(WINAPI*)(void* context, const char* name, unsigned long long done, unsigned long long size);
using EntryEntry = void(WINAPI*)(EntryCallback callback, void* context);
ArchiverEntryProgressFunction entryFunction = nullptr;
void* entryContext = nullptr;

void WINAPI OnEntryDone(void*, const char* name, unsigned long long bytes) {
  if (progressFunction) progressFunction(progressContext, name, bytes);
}

int WINAPI OnEntryDoneStoppable(void*, const char* name, unsigned long long bytes) {
  return progressFunction && progressFunction(progressContext, name, bytes) ? 1 : 0;
}

int WINAPI OnWithinEntry(void*, const char* name, unsigned long long done, unsigned long long size) {
  return entryFunction && entryFunction(entryContext, name, done, size) ? 1 : 0;
}

}  // namespace

bool LoadArchiverLibrary() {
  if (!library) library = Sys().LoadLibraryA("Unlha32.dll");
  if (library && !entry)
    entry = reinterpret_cast<CommandEntry>(reinterpret_cast<void*>(Sys().GetProcAddress(library, MAKEINTRESOURCEA(1))));
  return library != nullptr;
}

void SetArchiverProgress(ArchiverProgressFunction function, void* context) {
  if (!library) return;
  progressFunction = function;
  progressContext = context;
  auto stoppable = reinterpret_cast<StoppableEntry>(
      reinterpret_cast<void*>(Sys().GetProcAddress(library, "ArchiverSetStoppableProgress")));
  if (stoppable) {
    stoppable(function ? OnEntryDoneStoppable : nullptr, nullptr);
    return;
  }
  auto set = reinterpret_cast<ProgressEntry>(reinterpret_cast<void*>(Sys().GetProcAddress(library, "ArchiverSetProgress")));
  if (set) set(function ? OnEntryDone : nullptr, nullptr);
}

void SetArchiverEntryProgress(ArchiverEntryProgressFunction function, void* context) {
  if (!library) return;
  entryFunction = function;
  entryContext = context;
  auto set = reinterpret_cast<EntryEntry>(reinterpret_cast<void*>(Sys().GetProcAddress(library, "ArchiverSetEntryProgress")));
  if (set) set(function ? OnWithinEntry : nullptr, nullptr);
}

bool ArchiverLibraryLoaded() { return entry != nullptr; }

int32_t ArchiverCommand(void* window, const std::string& commandLine, char* output, uint32_t outputSize) {
  if (!entry) {
    if (output && outputSize) output[0] = '\0';
    return kArchiverUnavailable;
  }
  return entry(static_cast<HWND>(window), commandLine.c_str(), output, outputSize);
}

}  // namespace quillet
