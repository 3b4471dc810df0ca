// What a restore will do on this machine, worked out in full before anything is
// replaced: which unpacked file goes where, what stands there now, and which files an
// undo removes.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quillet {

struct RestoreStep {
  enum Kind { kFolder, kPut, kRemove } kind = kPut;
  Text source;              // the unpacked file (kPut)
  Text target;              // its place on this machine
  Text stored;              // its path as an archive stores it: "ZEWO\RG0\save\a.sav", "C\G\a.sav"
  uint32_t attributes = 0;  // the unpacked file's
  uint64_t size = 0;
  bool exists = false;      // a file stands at target now
  uint32_t targetAttributes = 0;  // then its attributes
  // kFolder: how many entries the unpacked folder holds at any depth, and whether that is
  // all of it (no hidden or system folder below was left out of the walk).
  size_t descendants = 0;
  bool complete = false;
};

// One staged item as this machine resolves it.
struct RestoreItem {
  Text stagingName, expandedPath;
  bool optional = false;
};

// The file in a safety archive that names what the restore created: restoring that
// archive removes them.
extern const char kCreatedListName[];

struct RestorePlan {
  std::vector<RestoreStep> steps;
  bool ok = false;  // false: refused, already reported; nothing may be written
};

// Entries of a staged archive: under ZEWO\, or the created-files list.
bool StagedEntryIsExpected(const Text& stored);
// "C\G\save\a.sav" -> "C:\G\save\a.sav", "C" -> "C:\"; "UNC\srv\share\x" -> "\\srv\share\x";
// empty otherwise.
Text StoredToWindowsPath(const Text& stored);

// The plan of a staged restore from the tree unpacked at unpackRoot (which holds ZEWO\).
RestorePlan PlanStagedRestore(const Text& unpackRoot, const std::vector<RestoreItem>& items);
// The plan of a direct restore: every unpacked file goes back to its stored path, which
// must lie in one of `folders` (the folders the definition names on this machine).
RestorePlan PlanDirectRestore(const Text& unpackRoot, const std::vector<Text>& folders);

}  // namespace quillet
