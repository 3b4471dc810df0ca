// Turns a definition's file list into the file part of an archiver command line,
// resolving each item's path macro on the machine at hand.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"

namespace quillet {

// Copies one expanded item into or out of the staging area: (stagingName,
// expandedPath, stagingMode, optional) -> 0 when something was copied, -1 when nothing
// was, kStagingRefused when the staging area could not be used (already reported).
// `optional` tells that the item carries "%FNO%" (for a caller that stages later).
using StageFunction = std::function<int32_t(const Text&, const Text&, int32_t, bool)>;
constexpr int32_t kStagingRefused = -2;

// The error an item that copies nothing is reported with: the definition's program
// seems not to be installed here.
extern const char kNothingFound[];

// Where macros get their values. The ones a backup uses show their boxes; a preview
// passes its own, which show nothing.
struct PathLookups {
  std::function<Text(int32_t code)> systemFolder;
  std::function<Text(const Text& keyPath, const Text& valueName)> registryValue;
  std::function<Text(const Text& file, const Text& section, const Text& key, const Text& fallback)> iniValue;
};
const PathLookups& BackupLookups();

// Direct mode (switchCode "10"): each expanded path after a blank, in double quotes.
// Staged mode: every item goes through `stage`, and the result names the staging
// area. "-1" when the expansion stopped (a lookup gave "-1", or a required item
// staged nothing, which is reported).
Text ExpandPathMacros(const Text& fileList, int32_t definitionIndex, const Text& switchCode, int32_t stagingMode,
                      const StageFunction& stage, const PathLookups& lookups = BackupLookups());

// The paths of a direct-mode result, without their quotes.
std::vector<Text> DirectPaths(const Text& expanded);

// The items of a file list as written, in the order the expansion takes them.
std::vector<Text> PathItems(const Text& fileList);

// The staged result for a temporary folder: "<folder>" ZEWO\*.*
Text StagingAreaArgument(const Text& tempFolder);

}  // namespace quillet
