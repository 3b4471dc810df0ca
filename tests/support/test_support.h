// Support for tests that work on files in the current directory and report
// through message boxes.
#pragma once
#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/syscalls.h"
#include "tests/support/system_fixtures.h"

namespace quillet {

// A fresh folder under the temporary path: the current directory while it
// lives, removed with everything in it afterwards.
class ScratchFolder {
 public:
  ScratchFolder() : previous_(std::filesystem::current_path()) {
    static int serial = 0;
    // A name no earlier run left behind (process ids come round again).
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("quillet-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    RemoveTreeForGood(path_.string());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The current directory before this folder took its place.
  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

struct RecordedBox {
  std::string text;
  std::string caption;
  unsigned style;
  bool operator==(const RecordedBox& o) const {
    return text == o.text && caption == o.caption && style == o.style;
  }
  friend void PrintTo(const RecordedBox& b, std::ostream* os) {
    *os << "[" << b.caption << "] " << b.text << " (style " << b.style << ")";
  }
};

// Records message boxes instead of showing them, each answered with OK.
class BoxRecorder {
 public:
  BoxRecorder() {
    SetMessageBoxHook([this](const std::string& text, const std::string& caption, unsigned style) {
      boxes.push_back({text, caption, style});
      return IDOK;
    });
  }
  ~BoxRecorder() { SetMessageBoxHook(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<RecordedBox> boxes;
};

// Puts the Win32 table back as it was when the scope ends; a test swaps entries in
// between to make a call fail for real.
class Win32TableScope {
 public:
  Win32TableScope() : saved_(Sys()) {}
  ~Win32TableScope() { Sys() = saved_; }
  Win32TableScope(const Win32TableScope&) = delete;
  Win32TableScope& operator=(const Win32TableScope&) = delete;

 private:
  Win32Calls saved_;
};

// An error box as the log shows it.
inline RecordedBox ErrorBox(const std::string& text) { return {text, "エラーメッセージ", 0x40}; }

}  // namespace quillet
