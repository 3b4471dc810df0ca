// An optional report of progress, for a caller that asks for one with ArchiverSetProgress,
// ArchiverSetStoppableProgress (entry by entry) or ArchiverSetEntryProgress (within each
// entry, while its bytes pass). Callers that never ask see nothing of it.
#pragma once
#include <windows.h>

#include <string>

#include "unlha32/codec/lha.h"

namespace unlha {

// name: the entry as stored (Shift-JIS); bytes: its original size.
using ProgressCallback = void(WINAPI*)(void* context, const char* name, unsigned long long bytes);
// The same, answering non-zero when the command should stop at the next entry.
using StoppableProgressCallback = int(WINAPI*)(void* context, const char* name, unsigned long long bytes);
// Within an entry: done of its size bytes so far; non-zero stops the command at once.
using EntryProgressCallback = int(WINAPI*)(void* context, const char* name, unsigned long long done,
                                           unsigned long long size);

void SetProgressCallback(ProgressCallback callback, void* context);
void SetStoppableProgressCallback(StoppableProgressCallback callback, void* context);
// Independent of the two above: a caller may ask for both kinds of call.
void SetEntryProgressCallback(EntryProgressCallback callback, void* context);
// Called when an entry has been packed, extracted or tested; true when the caller asked
// the command to stop (it then fails with kCancelled, leaving nothing half-written).
bool ReportEntryDone(const std::string& name, unsigned long long bytes);

// The bytes of one entry as they pass, reported every kEntryReportBytes or
// kEntryReportMs, whichever comes first, and never backwards.
class EntryProgress {
 public:
  static constexpr unsigned long long kEntryReportBytes = 256 * 1024;
  static constexpr DWORD kEntryReportMs = 100;
  EntryProgress(const std::string& name, unsigned long long size);
  // done bytes of the entry are through; false once the caller has asked to stop.
  bool Reached(unsigned long long done);
  bool stopped() const { return stopped_; }

 private:
  std::string name_;
  unsigned long long size_, reported_ = 0;
  DWORD lastTick_;
  bool stopped_ = false;
};

// A source whose reads count for an entry's progress. Only bytes read on from what was
// already reached count: a look ahead at a later part, or a second pass, adds nothing.
// A stop request makes the next read fail.
class ProgressSource : public lha::Source {
 public:
  ProgressSource(lha::Source& inner, EntryProgress& progress) : inner_(inner), progress_(progress) {}
  long long Read(uint8_t* buf, size_t n) override;
  bool Rewind() override;
  bool Seek(unsigned long long pos) override;

 private:
  lha::Source& inner_;
  EntryProgress& progress_;
  unsigned long long pos_ = 0, reached_ = 0;
};

// A sink counting how far past its starting point it has written as an entry's progress
// (a second try from the start counts only once it passes the first); a stop request
// fails the next write.
class ProgressSink : public lha::Sink {
 public:
  ProgressSink(lha::Sink& inner, EntryProgress& progress)
      : inner_(inner), progress_(progress), start_(inner.Tell()) {}
  bool Write(const uint8_t* buf, size_t n) override;
  unsigned long long Tell() const override { return inner_.Tell(); }
  bool Seek(unsigned long long pos) override { return inner_.Seek(pos); }

 private:
  lha::Sink& inner_;
  EntryProgress& progress_;
  unsigned long long start_;
};

}  // namespace unlha
