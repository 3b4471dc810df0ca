// The program's binding to the archiver library "Unlha32.dll".
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

// Result of ArchiverCommand while the library is not loaded or lacks its entry.
constexpr int32_t kArchiverUnavailable = -1;
// The library's result when a progress call asked it to stop.
constexpr int32_t kArchiverCancelled = 0x8015;

// Loads the library by name; false when it cannot be loaded. Once loaded it stays loaded.
bool LoadArchiverLibrary();
bool ArchiverLibraryLoaded();

// Called by the library after each entry a command packs, extracts or tests; true asks
// the command to stop there (it then fails with kArchiverCancelled).
using ArchiverProgressFunction = bool (*)(void* context, const char* name, unsigned long long bytes);
// Asks the library for those calls (null: no more). A library without the entry for it
// simply makes none; one with only the older, plain entry reports but cannot be stopped.
void SetArchiverProgress(ArchiverProgressFunction function, void* context);

// Called by the library while it packs, extracts or tests an entry, with the bytes of it
// done so far; true asks the command to stop there (it then fails with kArchiverCancelled
// and writes nothing of that entry).
using ArchiverEntryProgressFunction = bool (*)(void* context, const char* name, unsigned long long done,
                                               unsigned long long size);
// Asks for those calls (null: no more); a library without the entry for them makes none.
void SetArchiverEntryProgress(ArchiverEntryProgressFunction function, void* context);

// Carries out one command line of the library's language; 0 is success.
int32_t ArchiverCommand(void* window, const std::string& commandLine, char* output, uint32_t outputSize);

}  // namespace quillet
