// Copying and removing folder trees, for the staging area. No link (junction, symbolic
// link, or a Unix link under Wine) is ever entered, copied through or deleted through.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace quillet {

// Files copied by CopyFiles since it was last set to 0.
extern int32_t copyCount;
// Their bytes, summed since a backup last set it to 0 (for the progress of packing).
extern uint64_t copiedBytes;

// How a file reaches a work area of this program's own.
enum class Placing {
  kCopy,
  // A second name for the same file where the volume allows and the file carries no
  // read-only, hidden or system bit (the bits belong to the file, not to the name, and a
  // wipe must never have to change them); a copy otherwise. Only for areas that nothing
  // writes into, packed before the file can change, and wiped by removing names.
  kLinkWherePossible,
};
// Recreates every visible folder of sourceFolder under targetFolder and copies the
// files matching mask at every level. A folder at or below `leaveOut` (the staging
// area, when it lies inside the source) is not walked.
// Into a work area of this program's own, files may be placed as second names (Placing),
// and what was placed noted for the wipe (Placed, below).
struct Placed;
void CopyTree(const Text& sourceFolder, const Text& targetFolder, const Text& mask, const Text& leaveOut = Text(),
              Placing placing = Placing::kCopy, Placed* placed = nullptr);
// Copies the files of one level that match mask, hidden, system and read-only ones
// included, keeping their attributes; refuses a level whose folders overlap.
void CopyFiles(const Text& sourceFolder, const Text& targetFolder, const Text& mask);
// Copies one file over whatever stands at target, unless that is a link (reported),
// keeping the source's attribute bits; a copy that fails is reported. True when copied.
// `targetLinks` judges the entries of the target's folder.
bool CopyFileKeepingAttributes(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size,
                               const LinkDetector& targetLinks);
// Puts a file that this program unpacked in its place, by moving it there where the
// volume allows (one rename: the place holds the old file or the new one, never a part,
// and a link standing there is replaced, not written through), by a copy otherwise.
// Attributes as CopyFileKeepingAttributes gives them. True when done; reported otherwise.
bool MoveFileIntoPlace(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size,
                       const LinkDetector& targetLinks);
// A file for a work area of this program's own; the target must not exist yet.
bool PlaceFile(const Text& source, const Text& target, uint32_t sourceAttributes, uint64_t size, Placing placing,
               const LinkDetector& targetLinks);
// Removes an empty folder, unless it is a link: removing a link would remove its target.
void RemoveFolderUnlessLink(const Text& folder);
// Whom the files of a folder to be emptied come from.
enum class Filled {
  kByAnyone,   // every entry is asked where it leads
  kByThisRun,  // an area this run filled itself: only its folders are asked
};
// What a run placed in an area of its own, as it placed it: files by their paths, and
// the folders (paths inside the area) it made or unpacked.
struct Placed {
  std::vector<Text> files;
  std::vector<Text> folders;
};
// Takes away what `placed` names below `area`, without searching a folder for what is
// known: each folder is asked where it leads, from the area down (a link and all below
// it stay), its named files are deleted, and the folders are removed deepest first when
// empty. Quiet: whatever stays is left for DeleteTree, which reports.
void RemovePlaced(const Text& area, const Placed& placed);
// Empties folder, whatever the attributes of what is in it; the folder itself stays.
// Links in it stay too (traced). Reports nothing; what cannot be removed stays.
void DeleteTree(const Text& folder, Filled filled = Filled::kByAnyone);

}  // namespace quillet
