// Which Windows the program runs on, in the families the definitions know.
#pragma once
#include <cstdint>

namespace quillet {

constexpr int32_t kOsKindOther = 0;
constexpr int32_t kOsKind95 = 1;
constexpr int32_t kOsKind98 = 2;
constexpr int32_t kOsKindMe = 3;
constexpr int32_t kOsKind2000 = 4;
constexpr int32_t kOsKindXP = 5;

extern int32_t OsKind;  // one of the kinds above
// Windows reports the NT platform (2000, XP and every later version do).
extern bool OsIsNtPlatform;

int32_t OsKindOfVersion(uint32_t major, uint32_t minor);
// Sets OsKind and OsIsNtPlatform from the version Windows reports.
void DetectOsKind();

}  // namespace quillet
