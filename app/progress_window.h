// A small window over the main window while a backup or restore runs: the step, the
// current file, a bar by bytes and a キャンセル button (its close box and Esc do the
// same). The main window takes no input meanwhile.
#pragma once
#include <cstdint>

#include "engine/progress.h"
#include "platform/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet {

class ProgressWindow : public ui::Form, public ProgressSink {
 public:
  // Reports go to this window while it lives; it shows at the first step.
  explicit ProgressWindow(HWND owner);
  ~ProgressWindow() override;

  void Step(const quillet::Text& step, uint64_t totalBytes) override;
  void Advance(const quillet::Text& file, uint64_t bytes) override;
  void Within(const quillet::Text& file, uint64_t done) override;
  void Finished(const quillet::Text& summary) override;
  // What the run reported when it ended well; empty otherwise.
  const quillet::Text& Summary() const { return summary_; }

  ui::Label Label1, Label2;
  ui::ProgressBar ProgressBar1;
  ui::Button CancelButton;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Pump(bool now);
  void ShowProgress(const quillet::Text& file, uint64_t inFile);
  void CancelClick();

  quillet::Text summary_;
  HWND owner_;
  bool shown_ = false;
  uint64_t total_ = 0, done_ = 0;
  int64_t files_ = 0;
  unsigned long lastPump_ = 0;
};

}  // namespace quillet
