// The staging area <temp>ZEWO\: a definition's items are copied in there for packing,
// and copied back from there after unpacking.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

constexpr int32_t kStageIn = 0;    // backup: real place -> staging area
constexpr int32_t kStageOut = 1;   // restore: staging area -> real place
constexpr int32_t kStageWipe = 99;

// Modes 0 and 1 return 0 when at least one file was copied and -1 when none was, or
// kStagingRefused (reported) when the staging area is not one this program made.
// Mode 99 wipes the staging area and returns 0; any other mode does nothing.
int32_t StageFiles(const Text& stagingName, const Text& expandedPath, int32_t mode);

// StageFiles as the path expansion calls it.
int32_t StageItem(const Text& stagingName, const Text& expandedPath, int32_t mode, bool optional);

// The staging area's folder, without a final "\".
Text StagingArea();
// Makes sure the staging area exists and is this program's own; false after a report.
bool PrepareStagingArea();
// A second area, <temp>ZEWOSAFE\ZEWO, for the files that a restore is about to replace.
Text SafetyBase();  // <temp>ZEWOSAFE\, the base folder its archive is packed from
Text SafetyArea();

// An area (either of the two) exists and is this program's own; false after a report.
bool PrepareArea(const Text& area);
// Empties and removes an area, only when this program made it.
void WipeArea(const Text& area);
bool AreaIsEmpty(const Text& area);

// The folder below the staging area where an item with this staging name lives.
Text StagingFolderOf(const Text& stagingName);

}  // namespace quillet
