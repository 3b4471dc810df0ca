#include "unlha32/progress.h"

namespace unlha {

namespace {
// One of the two at a time: the last call of either setter decides.
ProgressCallback progressCallback = nullptr;
StoppableProgressCallback stoppableCallback = nullptr;
void* progressContext = nullptr;
EntryProgressCallback entryCallback = nullptr;
void* entryContext = nullptr;
}  // namespace

void SetProgressCallback(ProgressCallback callback, void* context) {
  progressCallback = callback;
  stoppableCallback = nullptr;
  progressContext = context;
}

void SetStoppableProgressCallback(StoppableProgressCallback callback, void* context) {
  stoppableCallback = callback;
  progressCallback = nullptr;
  progressContext = context;
}

void SetEntryProgressCallback(EntryProgressCallback callback, void* context) {
  entryCallback = callback;
  entryContext = context;
}

bool ReportEntryDone(const std::string& name, unsigned long long bytes) {
  // A plain callback's return register holds whatever it left there: never read.
  if (progressCallback) progressCallback(progressContext, name.c_str(), bytes);
  return stoppableCallback && stoppableCallback(progressContext, name.c_str(), bytes) != 0;
}

EntryProgress::EntryProgress(const std::string& name, unsigned long long size)
    : name_(name), size_(size), lastTick_(GetTickCount()) {}

bool EntryProgress::Reached(unsigned long long done) {
  if (stopped_) return false;
  if (!entryCallback || done <= reported_) return true;
  DWORD now = GetTickCount();
  if (done - reported_ < kEntryReportBytes && now - lastTick_ < kEntryReportMs) return true;
  reported_ = done;
  lastTick_ = now;
  // A file that grew since it was listed reports its size as it is now.
  stopped_ = entryCallback(entryContext, name_.c_str(), done, done > size_ ? done : size_) != 0;
  return !stopped_;
}

long long ProgressSource::Read(uint8_t* buf, size_t n) {
  if (progress_.stopped()) return -1;
  long long got = inner_.Read(buf, n);
  if (got <= 0) return got;
  const unsigned long long from = pos_;
  pos_ += static_cast<unsigned long long>(got);
  if (from <= reached_ && pos_ > reached_) {
    reached_ = pos_;
    if (!progress_.Reached(reached_)) return -1;
  }
  return got;
}

bool ProgressSource::Rewind() {
  if (!inner_.Rewind()) return false;
  pos_ = 0;
  return true;
}

bool ProgressSource::Seek(unsigned long long pos) {
  if (!inner_.Seek(pos)) return false;
  pos_ = pos;
  return true;
}

bool ProgressSink::Write(const uint8_t* buf, size_t n) {
  if (progress_.stopped() || !inner_.Write(buf, n)) return false;
  const unsigned long long at = inner_.Tell();
  return progress_.Reached(at > start_ ? at - start_ : 0);
}

}  // namespace unlha
