#include "unlha32/progress.h"

namespace unlha {

namespace {
ProgressCallback progressCallback = nullptr;
void* progressContext = nullptr;
}  // namespace

void SetProgressCallback(ProgressCallback callback, void* context) {
  progressCallback = callback;
  progressContext = context;
}

void ReportEntryDone(const std::string& name, unsigned long long bytes) {
  if (progressCallback) progressCallback(progressContext, name.c_str(), bytes);
}

}  // namespace unlha
