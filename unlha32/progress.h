// An optional report of progress, entry by entry, for a caller that asks for one with
// ArchiverSetProgress. Callers that never ask see nothing of it.
#pragma once
#include <windows.h>

#include <string>

namespace unlha {

// name: the entry as stored (Shift-JIS); bytes: its original size.
using ProgressCallback = void(WINAPI*)(void* context, const char* name, unsigned long long bytes);

void SetProgressCallback(ProgressCallback callback, void* context);
// Called when an entry has been packed, extracted or tested.
void ReportEntryDone(const std::string& name, unsigned long long bytes);

}  // namespace unlha
