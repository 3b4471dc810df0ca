#include "paths/registry.h"

#include <windows.h>

#include <cstring>

#include "core/log.h"
#include "core/os_kind.h"
#include "paths/registry_view.h"
#include "paths/treg.h"
#include "platform/msgbox.h"
#include "platform/win_error.h"

namespace quillet {

namespace {

constexpr unsigned kBoxStyle = kMbOk | kMbIconInformation;

const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kWindowsNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct FolderValue {
  const char* key;
  const char* value;
};

// 95, 98 and Me keep the Windows folder under the Windows key; the NT family under its own.
// Program Files is under the Windows key on every family.
FolderValue SystemFolderValue(int32_t code) {
  const bool nt = OsKind == kOsKind2000 || OsKind == kOsKindXP || (OsKind == kOsKindOther && OsIsNtPlatform);
  if (code == kFolderProgramFiles) return {kWindowsKey, "ProgramFilesDir"};
  return {nt ? kWindowsNtKey : kWindowsKey, "SystemRoot"};
}

struct RootName {
  const char* name;
  HKEY key;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// Why a lookup failed, for the trace log; the user sees the lookup's own box.
void TraceFailure(const Text& what, const char* call, uint32_t error) {
  WriteLogEntry("レジストリ参照ログ", kLogTrace, CallFailed(what, call, error));
}

// A value no path of ours can hold, named in the box and the error file: the key, then
// the value's name.
void ReportNotShiftJis(const Text& keyPath, const Text& valueName) {
  WriteLogEntry(Text(kValueNotShiftJis) + ": " + keyPath + " / " + (valueName.empty() ? Text("(既定)") : valueName),
                kLogError, Text());
}

}  // namespace

const char kValueNotShiftJis[] = "レジストリの値に Shift-JIS で表せない文字があります";

HKEY RootKeyNamed(const Text& name) {
  for (const RootName& r : kRoots)
    if (name == r.name) return r.key;
  return nullptr;
}

Text DrivePart(const Text& path) {
  if (path.size() >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0])))
    return path.substr(0, 2);
  if (path.compare(0, 2, "\\\\") == 0) {
    size_t server = FindChar(path, '\\', 2);
    if (server == Text::npos) return path;
    size_t share = FindChar(path, '\\', server + 1);
    return share == Text::npos ? path : path.substr(0, share);
  }
  return Text();
}

Text RegistryDataText(uint32_t type, const unsigned char* data, size_t size) {
  if (type == REG_DWORD && size == 4) {
    uint32_t v;
    std::memcpy(&v, data, 4);
    return std::to_string(v);
  }
  if (type == REG_DWORD_BIG_ENDIAN && size == 4) {
    return std::to_string((uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3]);
  }
  if (type == REG_QWORD && size == 8) {
    uint64_t v;
    std::memcpy(&v, data, 8);
    return std::to_string(v);
  }
  size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  return Text(reinterpret_cast<const char*>(data), n);
}

// Looks in each view in turn: a 32-bit application's key or value first, a 64-bit
// one's when only that view has it. A failure tells how far the lookup got: a value
// missing in a key that one view has, before a key no view has.
RegistryRead QueryRegistry(HKEY root, const Text& subKey, const Text& valueName, Text* value, uint32_t* error) {
  RegistryRead first = RegistryRead::kFound;
  uint32_t firstError = 0;
  for (REGSAM view : RegistryViews(root)) {
    TReg reg;
    RegistryRead read = RegistryRead::kFound;
    uint32_t status = reg.OpenKey(root, subKey, view);
    unsigned char data[kRegistryValueRoom];
    DWORD type = REG_NONE, size = sizeof data;
    if (status) {
      read = RegistryRead::kNoKey;
    } else if ((status = reg.QueryValue(valueName, &type, data, &size))) {
      // Read, but with a character no path of ours can hold: never a '?' in its place.
      if (status == ERROR_NO_UNICODE_TRANSLATION) {
        *error = status;
        return RegistryRead::kNotShiftJis;
      }
      read = RegistryRead::kNoValue;
    } else {
      *value = RegistryDataText(type, data, size);
      return RegistryRead::kFound;
    }
    if (first == RegistryRead::kFound || (first == RegistryRead::kNoKey && read == RegistryRead::kNoValue)) {
      first = read;
      firstError = status;
    }
    // Only a key or value that is not there sends the lookup to the other view.
    if (status != ERROR_FILE_NOT_FOUND) break;
  }
  *error = firstError;
  return first;
}

RegistryRead LookUpSystemFolder(int32_t code, Text* value) {
  const FolderValue where = SystemFolderValue(code);
  uint32_t error = 0;
  RegistryRead read = QueryRegistry(HKEY_LOCAL_MACHINE, where.key, where.value, value, &error);
  if (read == RegistryRead::kNoKey)
    TraceFailure(Text("HKEY_LOCAL_MACHINE\\") + where.key, "RegOpenKeyExA", error);
  if (read == RegistryRead::kNoValue)
    TraceFailure(Text("HKEY_LOCAL_MACHINE\\") + where.key + "\\" + where.value, "RegQueryValueExA", error);
  if (read == RegistryRead::kFound && code == kFolderWindowsDrive) *value = DrivePart(*value);
  return read;
}

RegistryRead LookUpRegistryValue(const Text& keyPath, const Text& valueName, Text* value) {
  size_t split = FindChar(keyPath, '\\');
  Text rootName = split == Text::npos ? Text() : keyPath.substr(0, split);
  Text subKey = split == Text::npos ? keyPath : keyPath.substr(split + 1);
  for (const RootName& r : kRoots) {
    if (!Contains(rootName, r.name)) continue;
    uint32_t error = 0;
    RegistryRead read = QueryRegistry(r.key, subKey, valueName, value, &error);
    if (read == RegistryRead::kNoKey) TraceFailure(keyPath, "RegOpenKeyExA", error);
    if (read == RegistryRead::kNoValue) TraceFailure(keyPath + "\\" + valueName, "RegQueryValueExA", error);
    return read;
  }
  return RegistryRead::kBadRoot;
}

Text ReadSystemFolder(int32_t code) {
  Text value;
  switch (LookUpSystemFolder(code, &value)) {
    case RegistryRead::kFound: return value;
    case RegistryRead::kNotShiftJis: {
      const FolderValue where = SystemFolderValue(code);
      ReportNotShiftJis(Text("HKEY_LOCAL_MACHINE\\") + where.key, where.value);
      break;
    }
    case RegistryRead::kNoValue: ShowMessageBox("キーが開けなかったりします。", "REG Error da", kBoxStyle); break;
    default: ShowMessageBox("キーが開けないでし。", "REG Error desu", kBoxStyle); break;
  }
  return "0";
}

Text ReadRegistryValue(const Text& keyPath, const Text& valueName) {
  Text value;
  switch (LookUpRegistryValue(keyPath, valueName, &value)) {
    case RegistryRead::kFound:
      WriteLogEntry("レジストリ参照ログ", kLogTrace, value);
      return value;
    case RegistryRead::kNoValue:
      ShowMessageBox("レジストリの参照に失敗したようです。", "REG Error", kBoxStyle);
      break;
    case RegistryRead::kNotShiftJis:
      ReportNotShiftJis(keyPath, valueName);
      break;
    case RegistryRead::kBadRoot: {
      size_t split = FindChar(keyPath, '\\');
      WriteLogEntry("ルートキーの設定が間違っています", kLogError, split == Text::npos ? Text() : keyPath.substr(0, split));
    }
      [[fallthrough]];
    case RegistryRead::kNoKey:
      ShowMessageBox("ソフトがインストールされていないかレジストリキーが間違っているようです", "REG Error", kBoxStyle);
      break;
  }
  return "0";
}

}  // namespace quillet
