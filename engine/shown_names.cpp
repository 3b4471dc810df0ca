#include "engine/shown_names.h"

#include "definitions/bak_list.h"
#include "engine/preview.h"
#include "engine/restore_plan.h"
#include "engine/staging.h"
#include "paths/expand.h"

namespace quillet {

namespace {

const char kStagedPrefix[] = "ZEWO\\";

// `path` begins with the folder `folder`, whatever the ASCII case.
bool BeginsWithFolder(const Text& path, const Text& folder) {
  return path.size() > folder.size() && path[folder.size()] == '\\' &&
         EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder);
}

}  // namespace

std::vector<StagedFolder> StagedFoldersOf(int32_t definitionIndex, const Text& switchCode) {
  std::vector<StagedFolder> folders;
  // Quiet: naming progress lines must not ask or show anything.
  Text problem;
  ExpandPathMacros(
      DefinitionCatalogue[definitionIndex].fileList, definitionIndex, switchCode, kStageOut,
      [&folders](const Text& name, const Text& path, int32_t, bool) {
        if (!IsFullPath(path)) return 0;
        folders.push_back({StagingSubfolderOf(name), AsUserPath(FolderPart(path))});
        return 0;
      },
      QuietLookups(problem));
  return folders;
}

Text ShownStagedName(const Text& stored, const void* context) {
  const auto* folders = static_cast<const std::vector<StagedFolder>*>(context);
  const size_t prefix = sizeof kStagedPrefix - 1;
  if (!folders || stored.size() <= prefix || !EqualsIgnoringAsciiCase(stored.substr(0, prefix), kStagedPrefix))
    return stored;
  const Text rest = stored.substr(prefix);
  const StagedFolder* best = nullptr;
  for (const StagedFolder& f : *folders)
    if (!f.real.empty() && BeginsWithFolder(rest, f.staged) && (!best || f.staged.size() > best->staged.size()))
      best = &f;
  if (best) return best->real + rest.substr(best->staged.size());
  // An item staged at the area's own level.
  for (const StagedFolder& f : *folders)
    if (f.staged.empty() && !f.real.empty()) return f.real + "\\" + rest;
  return stored;
}

Text AsUserPath(const Text& path) {
  Text out;
  bool afterSeparator = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size()) {
      out += path[i];
      out += path[++i];
      afterSeparator = false;
      continue;
    }
    if (c == '\\' && afterSeparator && i != 1) continue;
    afterSeparator = c == '\\';
    out += path[i];
  }
  return out;
}

Text ShownDirectName(const Text& stored, const void*) {
  const Text path = StoredToWindowsPath(stored);
  return path.empty() ? stored : path;
}

}  // namespace quillet
