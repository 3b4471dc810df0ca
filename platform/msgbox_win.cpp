#include "platform/msgbox.h"

#include <windows.h>

#include "platform/code_page.h"

namespace quillet {

static MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (Hook()) return Hook()(text, caption, style);
  return MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(caption).c_str(), style | MB_TASKMODAL);
}

}  // namespace quillet
