// The staging area <temp>ZEWO\: a definition's items are copied in there for packing,
// and copied back from there after unpacking.
#pragma once
#include <cstdint>

#include "engine/tree.h"
#include "platform/text.h"

namespace quillet {

constexpr int32_t kStageIn = 0;    // backup: real place -> staging area
constexpr int32_t kStageOut = 1;   // restore: staging area -> real place
constexpr int32_t kStageWipe = 99;

// Modes 0 and 1 return 0 when at least one file was copied and -1 when none was, or
// kStagingRefused (reported) when the staging area is not one this program made.
// Mode 99 wipes the staging area and returns 0; any other mode does nothing.
// A backup may stage second names of the files where it can (Placing), since it packs
// them before they can change and wipes them by name; `placed` notes what it staged.
int32_t StageFiles(const Text& stagingName, const Text& expandedPath, int32_t mode, Placing placing = Placing::kCopy,
                   Placed* placed = nullptr);

// StageFiles as the path expansion calls it.
int32_t StageItem(const Text& stagingName, const Text& expandedPath, int32_t mode, bool optional);

// The staging area's folder, without a final "\".
Text StagingArea();
// Another Quillet holds the staging area for a backup or restore of its own now.
bool StagingAreaInUseElsewhere();
// Makes sure the staging area exists and is this program's own; false after a report.
bool PrepareStagingArea();
// <temp>ZEWOUNPK: where a restore unpacks an archive, so that nothing an archive holds
// can land anywhere else.
Text UnpackArea();
// <temp>ZEWOSAFE: the files that a restore is about to replace, packed from there.
Text SafetyArea();
// Where an older version kept that copy: <temp>ZEWOSAFE\ZEWO.
Text OldSafetyArea();

// An area exists and is this program's own (made by it, carrying its mark, and no
// link); false after a report.
bool PrepareArea(const Text& area);
// Empties and removes an area, only when this program made it and it is no link (a
// link is left alone and reported). True when something was in it. What this run
// placed there, when known, goes first without a search (RemovePlaced).
bool WipeArea(const Text& area, Filled filled = Filled::kByAnyone, const Placed* placed = nullptr);
bool AreaIsEmpty(const Text& area);

// The folder below the staging area where an item with this staging name lives.
Text StagingFolderOf(const Text& stagingName);
// The same folder relative to the staging area ("RG0\save"; empty for the area itself).
Text StagingSubfolderOf(const Text& stagingName);
// A staging name stays inside the staging area: no "." or ".." step, no root, no drive.
bool StagingNameIsConfined(const Text& stagingName);

}  // namespace quillet
