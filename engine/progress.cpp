#include "engine/progress.h"

#include "archiver/archiver.h"

namespace quillet {

const char kStepCopying[] = "ファイルをコピーしています";
const char kStepPacking[] = "圧縮しています";
const char kStepTesting[] = "アーカイブを検査しています";
const char kStepUnpacking[] = "展開しています";
const char kStepKeeping[] = "復元前の状態を保存しています";
const char kStepRestoring[] = "ファイルを戻しています";

namespace {

ProgressSink* current = nullptr;

void EntryDone(void*, const char* name, unsigned long long bytes) { ProgressAdvance(name ? name : "", bytes); }

}  // namespace

void SetProgressSink(ProgressSink* sink) { current = sink; }

void ProgressStep(const Text& step, uint64_t totalBytes) {
  if (current) current->Step(step, totalBytes);
}

void ProgressAdvance(const Text& file, uint64_t bytes) {
  if (current) current->Advance(file, bytes);
}

ArchiverProgress::ArchiverProgress() {
  if (current) SetArchiverProgress(EntryDone, nullptr);
}

ArchiverProgress::~ArchiverProgress() { SetArchiverProgress(nullptr, nullptr); }

}  // namespace quillet
