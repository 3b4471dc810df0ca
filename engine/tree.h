// Copying and removing folder trees, for the staging area. No link (junction, symbolic
// link, or a Unix link under Wine) is ever entered, copied through or deleted through.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace quillet {

// Files copied by CopyFiles since it was last set to 0.
extern int32_t copyCount;
// Their bytes, summed since a backup last set it to 0 (for the progress of packing).
extern uint64_t copiedBytes;

// Recreates every visible folder of sourceFolder under targetFolder and copies the
// files matching mask at every level. A folder at or below `leaveOut` (the staging
// area, when it lies inside the source) is not walked.
void CopyTree(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut = Text());
// Copies the files of one level that match mask, hidden, system and read-only ones
// included, keeping their attributes; refuses a level whose folders overlap.
void CopyFiles(const Text& sourceFolder, const Text& targetFolder, const Text& mask);
// For every file below layoutFolder that has a counterpart (same relative path) below
// sourceFolder, copies that counterpart to the same place below targetFolder: what a
// copy-back from layoutFolder to sourceFolder would replace.
void CopyCounterparts(const Text& layoutFolder, const Text& sourceFolder, const Text& targetFolder);
// Empties folder, whatever the attributes of what is in it; the folder itself stays.
// Reports nothing; what cannot be removed stays.
void DeleteTree(const Text& folder);

}  // namespace quillet
