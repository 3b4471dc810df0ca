// Prints the ANSI code page Wine gave this process, so a test run under another locale
// can show that it really ran under that code page.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("%u\n", GetACP());
  return 0;
}
