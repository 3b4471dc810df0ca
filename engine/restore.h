// Restoring and deleting the archives of the backup store.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

// Restores the archive `fileName` of a definition's archive folder on `drive`.
// A staged restore first packs the files it will replace into a safety archive beside
// it; a direct one first checks that every entry lands where the definition points.
void RestoreArchive(int32_t definitionIndex, char drive, const Text& fileName);

// Moves an archive to the Recycle Bin; true when the file is gone, false after a report.
bool DeleteArchive(int32_t definitionIndex, char drive, const Text& fileName);

// The suffix that marks a safety archive: the state before a restore.
extern const char kBeforeRestoreSuffix[];

}  // namespace quillet
