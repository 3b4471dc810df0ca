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

int32_t OsKindOfVersion(uint32_t major, uint32_t minor);
// Sets OsKind from the version Windows reports.
void DetectOsKind();
// The 95, 98 and Me family keeps its folders under other registry values than NT.
inline bool IsWin9xFamily(int32_t kind) { return kind >= kOsKind95 && kind <= kOsKindMe; }

}  // namespace quillet
