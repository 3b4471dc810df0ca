#include "platform/syscalls.h"

namespace quillet {

DWORD(WINAPI* FindFinalPathFunction())(HANDLE, LPSTR, DWORD, DWORD) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<Win32Calls::FinalPathFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleA")));
}

Win32Calls& Sys() {
  static Win32Calls table;
  return table;
}

}  // namespace quillet
