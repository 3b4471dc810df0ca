#include "app/progress_window.h"

#include "app/control_ids.h"

namespace quillet {

namespace {
constexpr int kBarRange = 1000;
constexpr unsigned long kPumpEveryMs = 50;
const char kCancellingText[] = "中止しています。今のファイルが終わるまでお待ちください";
}  // namespace

ProgressWindow::ProgressWindow(HWND owner) : owner_(owner) { SetProgressSink(this); }

ProgressWindow::~ProgressWindow() {
  SetProgressSink(nullptr);
  if (shown_) {
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
  }
}

void ProgressWindow::Step(const quillet::Text& step, uint64_t totalBytes) {
  if (!shown_) {
    CreateForm({"Quillet - 処理中", 0, 0, 360, 124, /*clientSize=*/true, /*sizeable=*/false, /*dialogBorder=*/true,
                /*centred=*/true},
               nullptr, owner_);
    SetFont("ＭＳ Ｐゴシック", 12, SHIFTJIS_CHARSET);
    Label1.Create(Handle(), {12, 10, 336, 14}, " ");
    Label1.SetId(ids::kProgressStep);
    Label2.Create(Handle(), {12, 32, 336, 14}, " ");
    Label2.SetId(ids::kProgressFile);
    ProgressBar1.Create(Handle(), {12, 60, 336, 18});
    ProgressBar1.SetId(ids::kProgressBar);
    ProgressBar1.SetRange(kBarRange);
    CancelButton.Create(Handle(), {272, 90, 76, 25}, "キャンセル");
    CancelButton.SetId(ids::kProgressCancel);
    CancelButton.onClick = [this] { CancelClick(); };
    SetCommandHandler(IDCANCEL, [this] { CancelClick(); });
    // As a modal window would: the main window takes no input until the work ends.
    EnableWindow(owner_, FALSE);
    Show();
    shown_ = true;
  }
  total_ = totalBytes;
  done_ = 0;
  files_ = 0;
  Label1.SetText(CancelRequested() ? quillet::Text(kCancellingText) : step);
  Label2.SetText(" ");
  ProgressBar1.SetPosition(0);
  Pump(true);
}

void ProgressWindow::Advance(const quillet::Text& file, uint64_t bytes) {
  done_ += bytes;
  ++files_;
  ShowProgress(file, 0);
}

void ProgressWindow::Within(const quillet::Text& file, uint64_t done) { ShowProgress(file, done); }

void ProgressWindow::ShowProgress(const quillet::Text& file, uint64_t inFile) {
  if (GetTickCount() - lastPump_ < kPumpEveryMs) return;
  Label2.SetText(file);
  const uint64_t done = done_ + inFile;
  // Without a known total the bar walks with the files, and with each MB of a large one.
  int position = total_ ? static_cast<int>(done * kBarRange / (done > total_ ? done : total_))
                        : static_cast<int>((files_ * 10 + (inFile >> 20)) % kBarRange);
  ProgressBar1.SetPosition(position);
  Pump(true);
}

void ProgressWindow::Finished(const quillet::Text& summary) { summary_ = summary; }

void ProgressWindow::CancelClick() {
  if (CancelRequested()) return;
  RequestCancel();
  Label1.SetText(kCancellingText);
  EnableWindow(CancelButton.Handle(), FALSE);
}

LRESULT ProgressWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The close box stops the run too: a window gone with the work going on would hide it.
  if (msg == WM_CLOSE) {
    CancelClick();
    return 0;
  }
  return Form::HandleMessage(msg, wp, lp);
}

// Lets the windows repaint. Input to the disabled main window is dropped by Windows.
void ProgressWindow::Pump(bool now) {
  if (!now && GetTickCount() - lastPump_ < kPumpEveryMs) return;
  lastPump_ = GetTickCount();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Esc in the window means キャンセル.
    if (shown_ && IsDialogMessageW(Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace quillet
