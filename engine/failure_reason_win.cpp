#include "engine/failure_reason.h"

#include <windows.h>

#include "archiver/archiver.h"
#include "platform/files.h"

namespace quillet {

namespace {

// The library's result codes, as its callers read them.
enum : int32_t {
  kArchiveMissing = 0x8004,
  kArchiveUnreadable = 0x8005,
  kNotAnArchive = 0x8006,
  kHeaderCrc = 0x8007,
  kDataCrc = 0x8008,
  kTruncated = 0x8009,
  kUnknownMethod = 0x800A,
  kNothingMatched = 0x800B,
  kCannotWrite = 0x800C,
  kDiskFull = 0x800D,
  kUnsafePath = 0x800E,
  kSourceUnreadable = 0x8012,
  kTooLarge = 0x8013,
  kNameTaken = 0x8014,
};

bool DrivePresent(char drive) {
  const Text root = Text(1, drive) + ":\\";
  const UINT type = GetDriveTypeA(root.c_str());
  return type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN && FileAttributes(root) != kNoAttributes;
}

Text FromWindowsError(uint32_t error) {
  switch (error) {
    case ERROR_WRITE_PROTECT: return "書き込み禁止になっています";
    case ERROR_ACCESS_DENIED: return "書き込みが許されていません（読み取り専用か、権限がありません）";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "ディスクの空きが足りません";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "ファイルが他のプログラムで使用中です";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return "保存先のフォルダがないか、作れません";
    case ERROR_NOT_READY: return "ドライブの準備ができていません（ディスクが入っていません）";
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: return "保存できない名前のファイルがあります";
    default: return Text();
  }
}

}  // namespace

uint32_t ReportedWindowsError(const Text& report) {
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == Text::npos) end = report.size();
    size_t last = end;
    while (last > start && (report[last - 1] == '\r' || report[last - 1] == ' ')) --last;
    if (last > start && report[last - 1] == ')') {
      size_t open = report.rfind('#', last - 1);
      if (open != Text::npos && open >= start && open + 2 < last) {
        uint32_t number = 0;
        bool digits = true;
        for (size_t i = open + 1; i + 1 < last; ++i) {
          if (report[i] < '0' || report[i] > '9') digits = false;
          else number = number * 10 + static_cast<uint32_t>(report[i] - '0');
        }
        if (digits) return number;
      }
    }
    start = end + 1;
  }
  return 0;
}

char FirstDriveOf(const Text& commandLine) {
  for (size_t i = 1; i + 1 < commandLine.size(); ++i) {
    const char c = commandLine[i - 1];
    if (commandLine[i] == ':' && commandLine[i + 1] == '\\' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      return c;
  }
  return 0;
}

Text FailureReason(int32_t result, uint32_t windowsError, char drive) {
  if (drive && !DrivePresent(drive))
    return Text("ドライブ ") + static_cast<char>(drive & ~0x20) + ": がありません（接続されていないか、ディスクが入っていません）";
  if (result == kArchiverUnavailable) return "アーカイバ Unlha32.dll が読み込まれていません";
  const Text windows = FromWindowsError(windowsError);
  switch (result) {
    case kDiskFull: return "ディスクの空きが足りません";
    case kCannotWrite: return windows.empty() ? Text("書き込めません") : windows;
    case kArchiveMissing: return "アーカイブが見つかりません";
    case kArchiveUnreadable: return windows.empty() ? Text("アーカイブを読み込めません") : windows;
    case kNotAnArchive: return "LHA のアーカイブではありません";
    case kHeaderCrc:
    case kDataCrc:
    case kUnknownMethod: return "アーカイブが壊れています";
    case kTruncated: return "アーカイブが途中で切れています（壊れているか、書き込みが終わっていません）";
    case kNothingMatched: return "対象のファイルがありません";
    case kSourceUnreadable:
      return windows.empty() ? Text("読み込めないファイルがあります（他のプログラムで使用中など）") : windows;
    case kUnsafePath:
    case kNameTaken: return "保存できない名前のファイルがあります";
    case kTooLarge: return "4GB 以上のファイルは保存できません";
    default: return windows;
  }
}

}  // namespace quillet
