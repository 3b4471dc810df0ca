// The preview of a definition: what a backup would take on this machine.
#pragma once
#include <vector>

#include "engine/preview.h"
#include "platform/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet {

class PreviewDialog : public ui::Form {
 public:
  // Shows the preview of a definition modally over owner.
  void Run(HWND owner, const quillet::Text& title, const Preview& preview);

  ui::ListBox ListBox1;
  ui::Button Button1;
};

// The rows the dialog shows, in order.
std::vector<Text> PreviewLines(const Preview& preview);

}  // namespace quillet
