/*
 * Expands a definition's bracketed file list into the file arguments of an archiver command line.
 * PathItems cuts the list into items, and ExpandPathMacros takes each item's first macro in table
 * order and strips it. It resolves the macro through the PathLookups callbacks, applies the
 * folder, uninstaller and optional markers, and splices the value back where the macro stood. In
 * direct mode the paths are quoted into the output; otherwise each goes through the stage callback
 * under a name made by StagingName, and the output names the staging area.
 */
#include "paths/expand.h"

#include "core/log.h"
#include "core/settings.h"
#include "definitions/bak_list.h"
#include "paths/ini_lookup.h"
#include "paths/registry.h"

namespace quillet {

const char kNothingFound[] = "ファイルが見つかりません";

namespace {

struct Macro {
  const char* text;
  int32_t code;
};

// Scanned in this order: the first that occurs anywhere in an item is its macro.
const Macro kMacros[] = {
    {"%WIN%", 1},  {"%DRV%", 2},  {"%PRG%", 3},  {"%RG0%", 10}, {"%RG1%", 11}, {"%RG2%", 12},
    {"%RG3%", 13}, {"%RG4%", 14}, {"%RG5%", 15}, {"%RG6%", 16}, {"%RG7%", 17}, {"%RG8%", 18},
    {"%RG9%", 19}, {"%NNL%", 99}, {"%IN0%", 50}, {"%IN1%", 51}, {"%IN2%", 52}, {"%IN3%", 53},
    {"%IN4%", 54}, {"%IN5%", 55}, {"%IN6%", 56}, {"%IN7%", 57}, {"%IN8%", 58}, {"%IN9%", 59},
};
// Every macro text in kMacros is five characters, so one erase of this length removes whichever
// macro matched.
constexpr size_t kMacroLength = 5;
// %NNL% is erased like any macro but resolves nothing: the rest of the item is taken as the path
// itself.
constexpr int32_t kCodeNoLookup = 99;

const char kFolderMarker[] = "%-1%";
const char kUninstallMarker[] = "%UN0%";
const char kOptionalMarker[] = "%FNO%";

// True only when `what` was found and erased; callers use that to learn whether a marker was
// present.
bool RemoveFirst(Text& s, const Text& what) {
  size_t at = FindText(s, what);
  if (at == Text::npos) return false;
  s.erase(at, what.size());
  return true;
}

bool RemoveFirstChar(Text& s, char c) {
  size_t at = FindChar(s, c);
  if (at == Text::npos) return false;
  s.erase(at, 1);
  return true;
}

// Two bytes when s[at] is a double-byte lead byte with a trail byte after it, so no character is
// cut in half; one otherwise, also at the last byte.
size_t CharacterLength(const Text& s, size_t at) {
  return (at + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[at]))) ? 2 : 1;
}

// An uninstaller command line "... -f"<path>" ..." gives the folder of <path>.
Text UninstallFolder(Text value) {
  // For `un.exe -f"C:\App\setup.log"` the text after -f" is cut at the next quote, giving
  // C:\App\setup.log for FolderPrefix. Without -f" the first two characters are dropped instead.
  // With no closing quote the path is empty.
  size_t at = FindText(value, "-f\"");
  if (at != Text::npos) {
    value.erase(0, at + 3);
  } else {
    for (int i = 0; i < 2 && !value.empty(); ++i) value.erase(0, CharacterLength(value, 0));
  }
  size_t quote = FindChar(value, '"');
  value = quote == Text::npos ? Text() : value.substr(0, quote);
  return FolderPrefix(value);
}

// The item's place in the staging area: the macro's name, then the rest of the item.
Text StagingName(Text name) {
  // For "[%WIN%\Fonts]" the '[' and the character after it go, then the first '%' and the ']',
  // giving "WIN\Fonts".
  size_t open = FindChar(name, '[');
  if (open != Text::npos) {
    size_t after = open + 1 < name.size() ? CharacterLength(name, open + 1) : 0;
    name.erase(open, 1 + after);
  }
  RemoveFirstChar(name, '%');
  RemoveFirstChar(name, ']');
  return name;
}

}  // namespace

const PathLookups& BackupLookups() {
  static const PathLookups lookups{ReadSystemFolder, ReadRegistryValue, ReadIniValue};
  return lookups;
}

std::vector<Text> PathItems(const Text& fileList) {
  std::vector<Text> items;
  Text remaining = fileList;
  // Each pass erases the item it cut, so the next search finds the following "[".
  for (;;) {
    size_t open = FindChar(remaining, '[');
    size_t close = FindChar(remaining, ']');
    // A "]" before the next "[" leaves no item to cut: the list ends there.
    if (open == Text::npos || close == Text::npos || close < open) break;
    items.push_back(remaining.substr(open, close - open + 1));
    remaining.erase(open, close - open + 1);
  }
  return items;
}

std::vector<Text> DirectPaths(const Text& expanded) {
  std::vector<Text> paths;
  // Takes the text between each pair of quotes: ` "C:\a" "D:\b"` gives C:\a and D:\b. A last
  // unmatched quote is ignored.
  for (size_t open = FindChar(expanded, '"'); open != Text::npos;) {
    const size_t close = FindChar(expanded, '"', open + 1);
    if (close == Text::npos) break;
    paths.push_back(expanded.substr(open + 1, close - open - 1));
    open = FindChar(expanded, '"', close + 1);
  }
  return paths;
}

Text StagingAreaArgument(const Text& tempFolder) { return "\"" + tempFolder + "\" ZEWO\\*.*"; }

Text ExpandPathMacros(const Text& fileList, int32_t definitionIndex, const Text& switchCode, int32_t stagingMode,
                      const StageFunction& stage, const PathLookups& lookups) {
  const bool direct = switchCode == "10";
  const BakList& definition = DefinitionCatalogue[definitionIndex];
  Text output;

  for (const Text& item : PathItems(fileList)) {
    Text text = item;
    Text stagingName = item;
    bool optional = false;

    const Macro* macro = nullptr;
    size_t macroPos = 0;
    for (const Macro& m : kMacros) {
      macroPos = FindText(text, m.text);
      if (macroPos != Text::npos) {
        macro = &m;
        break;
      }
    }

    if (!macro) {
      // No macro: a complete path, staged like one written with %NNL%.
      stagingName = "NNL" + item;
      RemoveFirstChar(stagingName, '[');
      RemoveFirstChar(stagingName, ']');
    } else {
      text.erase(macroPos, kMacroLength);
    }

    if (macro && macro->code != kCodeNoLookup) {
      Text resolved;
      // Codes 1 to 3 ask for a system folder; 10 to 19 and 50 to 59 index the definition's
      // registry and ini references by the code minus 10 or minus 50.
      if (macro->code <= 3) {
        resolved = lookups.systemFolder(macro->code);
      } else if (macro->code < 50) {
        const Text* ref = definition.registryRefs[macro->code - 10];
        resolved = lookups.registryValue(ref[0], ref[1]);
        if (resolved == "-1") return "-1";
      } else {
        const Text* ref = definition.iniRefs[macro->code - 50];
        resolved = lookups.iniValue(ref[0], ref[1], ref[2], ref[3]);
        if (resolved == "-1") return "-1";
      }

      // Only the first of the folder and uninstaller markers found applies; the optional marker is
      // checked on its own.
      if (RemoveFirst(text, kFolderMarker)) {
        RemoveFirst(stagingName, kFolderMarker);
        resolved = FolderPrefix(resolved);
      } else if (RemoveFirst(text, kUninstallMarker)) {
        RemoveFirst(stagingName, kUninstallMarker);
        resolved = UninstallFolder(resolved);
      }
      if (RemoveFirst(text, kOptionalMarker)) {
        RemoveFirst(stagingName, kOptionalMarker);
        optional = true;
      }
      // Where the macro began before any marker went: a marker written before the
      // macro leaves the position past the end, and the value is appended.
      text.insert(std::min(macroPos, text.size()), resolved);
    }

    RemoveFirstChar(text, '[');
    RemoveFirstChar(text, ']');
    if (macro) stagingName = StagingName(stagingName);

    // Direct mode stages nothing, so a path that does not exist is still written out.
    if (direct) {
      output += " \"" + text + "\"";
      continue;
    }
    int32_t staged = stage(stagingName, text, stagingMode, optional);
    if (staged == kStagingRefused) return "-1";
    // An optional item that copied nothing is passed over, but kStagingRefused stops even an
    // optional one.
    if (staged == -1 && !optional) {
      WriteLogEntry(kNothingFound, kLogError, "インストールされていないようです");
      return "-1";
    }
  }

  // The staged output lists no items: the archiver is pointed at the whole staging area, even when
  // the list held none.
  if (!direct) output = StagingAreaArgument(WorkingTempFolder());
  return output;
}

}  // namespace quillet
