// Progress of a long backup or restore, for a window that shows it, and the user's
// request to stop it. Without a sink set, reporting changes nothing.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // A new step ("コピー中", "圧縮中", …); totalBytes 0 when not known beforehand.
  virtual void Step(const Text& step, uint64_t totalBytes) = 0;
  // One more file of the step is done.
  virtual void Advance(const Text& file, uint64_t bytes) = 0;
  // A large file is under way: done of its bytes so far (its Advance follows when it is done).
  virtual void Within(const Text& /*file*/, uint64_t /*done*/) {}
  // The run ended well; a short line of what it did, for the user to read when they like.
  virtual void Finished(const Text& /*summary*/) {}
};

// A new sink starts a new run: no stop asked for yet.
void SetProgressSink(ProgressSink* sink);
void ProgressStep(const Text& step, uint64_t totalBytes = 0);
void ProgressAdvance(const Text& file, uint64_t bytes);
void ProgressWithin(const Text& file, uint64_t done);
void ProgressFinished(const Text& summary);

// Files and bytes advanced since the last step.
struct ProgressTally {
  int64_t files = 0;
  uint64_t bytes = 0;
};
ProgressTally StepTally();

// The user asked the run to stop (a button of the progress window). The run stops at the
// next file, at a point where it can leave everything as safe as before it began.
void RequestCancel();
bool CancelRequested();
// The line that tells the user a run stopped as asked (logged, no box).
void ReportCancelled(const Text& what);
extern const char kCancelledMessage[];

// How an entry's stored name reads to the user in progress lines while it lives
// (a staging name becomes the real folder, a stored drive gets its colon back).
class ProgressNames {
 public:
  explicit ProgressNames(Text (*namer)(const Text& stored, const void* context), const void* context);
  ~ProgressNames();
  ProgressNames(const ProgressNames&) = delete;
  ProgressNames& operator=(const ProgressNames&) = delete;
};

// The steps, as the window names them.
extern const char kStepCopying[];
extern const char kStepPacking[];
extern const char kStepTesting[];
extern const char kStepUnpacking[];
extern const char kStepKeeping[];
extern const char kStepRestoring[];
extern const char kStepPlanning[];
extern const char kStepWiping[];

// While it lives, the archiver library reports each entry it handles as progress, and
// the bytes of a large one while it handles it, and stops within the entry during which
// the user asked to stop (a library without in-entry reports stops after it).
class ArchiverProgress {
 public:
  ArchiverProgress();
  ~ArchiverProgress();
  ArchiverProgress(const ArchiverProgress&) = delete;
  ArchiverProgress& operator=(const ArchiverProgress&) = delete;
};

}  // namespace quillet
