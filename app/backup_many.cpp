#include "app/backup_many.h"

#include "app/progress_window.h"
#include "core/log.h"
#include "definitions/bak_list.h"
#include "engine/backup_batch.h"
#include "platform/msgbox.h"

namespace quillet {

namespace {

// Puts "(2/3) <title>: " before every step the progress window shows.
class LabelledProgress : public ProgressSink {
 public:
  explicit LabelledProgress(ProgressSink& window) : window_(window) { SetProgressSink(this); }
  ~LabelledProgress() override { SetProgressSink(&window_); }
  void SetLabel(const Text& label) { label_ = label; }
  void Step(const Text& step, uint64_t totalBytes) override { window_.Step(label_ + step, totalBytes); }
  void Advance(const Text& file, uint64_t bytes) override { window_.Advance(file, bytes); }
  void Within(const Text& file, uint64_t done) override { window_.Within(file, done); }

 private:
  ProgressSink& window_;
  Text label_;
};

}  // namespace

void BackUpSelected(HWND owner, const std::vector<int32_t>& indexes) {
  std::vector<BatchEntry> entries;
  {
    ProgressWindow window(owner);
    LabelledProgress progress(window);
    // Each failure is in the summary at the end: a box per failure would hold the
    // others up until someone answers it.
    ErrorWatch quiet(true);
    entries = BackupEach(indexes, [&](size_t position, int32_t index) {
      progress.SetLabel("（" + std::to_string(position + 1) + "/" + std::to_string(indexes.size()) + "）" +
                        DefinitionCatalogue[index].title + "：");
      return true;
    });
    LogBatch(entries);
  }
  if (entries.empty()) return;
  ShowMessageBox(BatchSummary(entries), "バックアップの結果",
                 kMbOk | (AnyFailed(entries) ? kMbIconWarning : kMbIconInformation));
}

}  // namespace quillet
