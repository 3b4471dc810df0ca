#include "platform/syscalls.h"

namespace quillet {

DWORD(WINAPI* FindFinalPathFunction())(HANDLE, LPSTR, DWORD, DWORD) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel || !GetProcAddress(kernel, "GetFinalPathNameByHandleW")) return nullptr;
  return SjisGetFinalPathNameByHandle;
}

Win32Calls& Sys() {
  static Win32Calls table;
  return table;
}

}  // namespace quillet
