// Progress of a long backup or restore, for a window that shows it. Without a sink
// set, reporting costs nothing and changes nothing.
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
};

void SetProgressSink(ProgressSink* sink);
void ProgressStep(const Text& step, uint64_t totalBytes = 0);
void ProgressAdvance(const Text& file, uint64_t bytes);

// The steps, as the window names them.
extern const char kStepCopying[];
extern const char kStepPacking[];
extern const char kStepTesting[];
extern const char kStepUnpacking[];
extern const char kStepKeeping[];
extern const char kStepRestoring[];

// While it lives, the archiver library reports each entry it handles as progress.
class ArchiverProgress {
 public:
  ArchiverProgress();
  ~ArchiverProgress();
  ArchiverProgress(const ArchiverProgress&) = delete;
  ArchiverProgress& operator=(const ArchiverProgress&) = delete;
};

}  // namespace quillet
