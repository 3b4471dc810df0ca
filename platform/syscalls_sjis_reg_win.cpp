#include "platform/syscalls_sjis_reg.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/syscalls_sjis.h"
#include "sjis/convert.h"

namespace quillet {

namespace {

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The A convention for a name given back: its length without the zero when it fits.
LONG GiveName(const Text& name, LPSTR buffer, LPDWORD room) {
  if (name.size() + 1 > *room) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *room = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// String data as Shift-JIS bytes, every zero of the UTF-16 data kept in its place;
// false when 932 cannot hold it, or when it is no whole UTF-16 text.
bool NarrowData(DWORD type, const std::vector<BYTE>& wide, std::vector<BYTE>* out) {
  if (!IsStringType(type)) {
    *out = wide;
    return true;
  }
  if (wide.size() % sizeof(wchar_t) != 0) return false;
  std::wstring text(wide.size() / sizeof(wchar_t), L'\0');
  if (!wide.empty()) std::memcpy(text.data(), wide.data(), wide.size());
  Text narrow;
  if (!sjis::FromWide(text, narrow)) return false;
  out->assign(narrow.begin(), narrow.end());
  return true;
}

// A key or value name, or string data, as UTF-16; false for bytes that are no Shift-JIS.
bool WideText(const char* text, size_t length, std::wstring& out) { return sjis::ToWide(text, length, out); }
bool WideText(LPCSTR name, std::wstring& out) { return !name || WideText(name, std::strlen(name), out); }

// The A convention for data given back: the size always, the bytes when they fit.
LONG GiveData(const std::vector<BYTE>& out, LPBYTE data, LPDWORD size) {
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD room = *size;
  *size = static_cast<DWORD>(out.size());
  if (!data) return ERROR_SUCCESS;
  if (out.size() > room) return ERROR_MORE_DATA;
  if (!out.empty()) std::memcpy(data, out.data(), out.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG WINAPI SjisRegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameRoom, LPDWORD reserved, LPSTR, LPDWORD,
                             PFILETIME written) {
  wchar_t wide[256];  // a key name has at most 255 characters
  DWORD length = 256;
  LONG status = RegEnumKeyExW(key, index, wide, &length, reserved, nullptr, nullptr, written);
  if (status != ERROR_SUCCESS) return status;
  bool lossless = true;
  Text narrow = Narrow(std::wstring(wide, length), &lossless);
  status = GiveName(narrow, name, nameRoom);
  return status == ERROR_SUCCESS && !lossless ? ERROR_NO_UNICODE_TRANSLATION : status;
}

LONG WINAPI SjisRegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameRoom, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD size) {
  DWORD nameLength = 0, dataLength = 0;
  LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nameLength,
                                 &dataLength, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::wstring wideName;
  std::vector<BYTE> raw;
  DWORD kind = REG_NONE;
  // The value may grow between the two calls: ask again with the room it now needs.
  for (int tries = 0;; ++tries) {
    wideName.assign(nameLength + 1, L'\0');
    raw.assign(dataLength + sizeof(wchar_t), 0);
    DWORD n = nameLength + 1, bytes = dataLength;
    status = RegEnumValueW(key, index, wideName.data(), &n, reserved, &kind, raw.data(), &bytes);
    if (status == ERROR_MORE_DATA && tries < 4) {
      nameLength = nameLength * 2 + 256;
      dataLength = bytes > dataLength ? bytes : dataLength * 2 + 256;
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    wideName.resize(n);
    raw.resize(bytes);
    break;
  }
  bool nameHeld = true;
  Text narrowName = Narrow(wideName, &nameHeld);
  status = GiveName(narrowName, name, nameRoom);
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = kind;
  std::vector<BYTE> out;
  const bool dataHeld = NarrowData(kind, raw, &out);
  if (size) {
    const DWORD room = *size;
    *size = static_cast<DWORD>(out.size());
    if (data && out.size() > room) return ERROR_MORE_DATA;
    if (data && !out.empty()) std::memcpy(data, out.data(), out.size());
  }
  return nameHeld && dataHeld ? ERROR_SUCCESS : ERROR_NO_UNICODE_TRANSLATION;
}

LONG WINAPI SjisRegOpenKeyEx(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY key) {
  std::wstring wide;
  if (!WideText(subKey, wide)) return ERROR_NO_UNICODE_TRANSLATION;
  return RegOpenKeyExW(root, subKey ? wide.c_str() : nullptr, options, access, key);
}

// String data that 932 cannot hold come back as ERROR_NO_UNICODE_TRANSLATION, never with
// a '?' or a look-alike in their place.
LONG WINAPI SjisRegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::wstring wideName;
  if (!WideText(name, wideName)) return ERROR_NO_UNICODE_TRANSLATION;
  const wchar_t* valueName = name ? wideName.c_str() : nullptr;
  DWORD kind = REG_NONE, bytes = 0;
  LONG status = RegQueryValueExW(key, valueName, reserved, &kind, nullptr, &bytes);
  if (status != ERROR_SUCCESS) return status;
  std::vector<BYTE> raw(bytes + sizeof(wchar_t));
  status = RegQueryValueExW(key, valueName, reserved, &kind, raw.data(), &bytes);
  if (status != ERROR_SUCCESS) return status;
  raw.resize(bytes);
  std::vector<BYTE> out;
  if (!NarrowData(kind, raw, &out)) return ERROR_NO_UNICODE_TRANSLATION;
  if (type) *type = kind;
  return GiveData(out, data, size);
}

LONG WINAPI SjisRegCreateKeyEx(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR, DWORD options, REGSAM access,
                               LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
  std::wstring wide;
  if (!WideText(subKey ? subKey : "", wide)) return ERROR_NO_UNICODE_TRANSLATION;
  return RegCreateKeyExW(root, wide.c_str(), reserved, nullptr, options, access, security, key, disposition);
}

// String data arrive as Shift-JIS and are stored as UTF-16, zero for zero: nothing is
// added, so what was read is what is written.
LONG WINAPI SjisRegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  std::wstring wideName, text;
  if (!WideText(name, wideName)) return ERROR_NO_UNICODE_TRANSLATION;
  const wchar_t* valueName = name && *name ? wideName.c_str() : nullptr;
  if (!IsStringType(type)) return RegSetValueExW(key, valueName, reserved, type, data, size);
  if (!WideText(reinterpret_cast<const char*>(data), size, text)) return ERROR_NO_UNICODE_TRANSLATION;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  // Windows adds a zero to a string that does not end in one when the character after
  // the data is zero; one that is not keeps the data as it was read.
  text.push_back(L'\xFFFF');
  return RegSetValueExW(key, valueName, reserved, type, reinterpret_cast<const BYTE*>(text.data()), bytes);
}

LONG WINAPI SjisRegDeleteValue(HKEY key, LPCSTR name) {
  std::wstring wide;
  if (!WideText(name, wide)) return ERROR_NO_UNICODE_TRANSLATION;
  return RegDeleteValueW(key, name && *name ? wide.c_str() : nullptr);
}

LONG WINAPI SjisRegDeleteKey(HKEY key, LPCSTR subKey) {
  std::wstring wide;
  if (!WideText(subKey ? subKey : "", wide)) return ERROR_NO_UNICODE_TRANSLATION;
  return RegDeleteKeyW(key, wide.c_str());
}

IsWow64Function FindIsWow64Function() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? reinterpret_cast<IsWow64Function>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                : nullptr;
}

}  // namespace quillet
