#include "engine/progress.h"

#include "archiver/archiver.h"
#include "core/log.h"

namespace quillet {

const char kStepCopying[] = "ファイルをコピーしています";
const char kStepPacking[] = "圧縮しています";
const char kStepTesting[] = "アーカイブを検査しています";
const char kStepUnpacking[] = "展開しています";
const char kStepKeeping[] = "復元前の状態を保存しています";
const char kStepRestoring[] = "ファイルを戻しています";
const char kStepPlanning[] = "戻す先を確かめています";
const char kStepWiping[] = "作業フォルダを片付けています";
const char kCancelledMessage[] = "中止しました";

namespace {

ProgressSink* current = nullptr;
bool cancelRequested = false;
ProgressTally tally;
Text (*currentNamer)(const Text&, const void*) = nullptr;
const void* namerContext = nullptr;

bool EntryDone(void*, const char* name, unsigned long long bytes) {
  const Text stored = name ? name : "";
  ProgressAdvance(currentNamer ? currentNamer(stored, namerContext) : stored, bytes);
  return cancelRequested;
}

bool WithinEntry(void*, const char* name, unsigned long long done, unsigned long long) {
  const Text stored = name ? name : "";
  ProgressWithin(currentNamer ? currentNamer(stored, namerContext) : stored, done);
  return cancelRequested;
}

}  // namespace

void SetProgressSink(ProgressSink* sink) {
  current = sink;
  cancelRequested = false;
}

void ProgressStep(const Text& step, uint64_t totalBytes) {
  tally = ProgressTally();
  if (current) current->Step(step, totalBytes);
}

void ProgressAdvance(const Text& file, uint64_t bytes) {
  ++tally.files;
  tally.bytes += bytes;
  if (current) current->Advance(file, bytes);
}

void ProgressWithin(const Text& file, uint64_t done) {
  if (current) current->Within(file, done);
}

void ProgressFinished(const Text& summary) {
  if (current) current->Finished(summary);
}

ProgressTally StepTally() { return tally; }

void RequestCancel() { cancelRequested = true; }
bool CancelRequested() { return cancelRequested; }

void ReportCancelled(const Text& what) { WriteLogEntry(kCancelledMessage, kLogTrace, what); }

ProgressNames::ProgressNames(Text (*namer)(const Text&, const void*), const void* context) {
  currentNamer = namer;
  namerContext = context;
}

ProgressNames::~ProgressNames() {
  currentNamer = nullptr;
  namerContext = nullptr;
}

// Set with a sink or without: the tallies count the entries either way.
ArchiverProgress::ArchiverProgress() {
  SetArchiverProgress(EntryDone, nullptr);
  SetArchiverEntryProgress(WithinEntry, nullptr);
}

ArchiverProgress::~ArchiverProgress() {
  SetArchiverProgress(nullptr, nullptr);
  SetArchiverEntryProgress(nullptr, nullptr);
}

}  // namespace quillet
