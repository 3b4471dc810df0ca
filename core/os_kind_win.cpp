#include "core/os_kind.h"

#include <windows.h>

#include "platform/syscalls.h"

namespace quillet {

int32_t OsKind = kOsKindOther;
bool OsIsNtPlatform = false;

// NT 4.0 reports 4.0 as Windows 95 does: the family is not consulted.
int32_t OsKindOfVersion(uint32_t major, uint32_t minor) {
  if (major == 4) return minor >= 11 ? kOsKindMe : minor >= 8 ? kOsKind98 : kOsKind95;
  if (major == 5) return minor == 0 ? kOsKind2000 : minor == 1 ? kOsKindXP : kOsKindOther;
  return kOsKindOther;
}

void DetectOsKind() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  OsKind = kOsKindOther;
  OsIsNtPlatform = false;
  if (!Sys().GetVersionExA(&info)) return;
  OsKind = OsKindOfVersion(info.dwMajorVersion, info.dwMinorVersion);
  OsIsNtPlatform = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace quillet
