// What one command tells its caller: the first failure's code and a few lines of text.
#pragma once
#include <cstddef>
#include <string>

namespace unlha {

class Report {
 public:
  // A line of information (a listing line).
  void Line(const std::string& text);
  // A failure: the first one decides the result code; every one adds its line.
  void Fail(int code, const std::string& text);
  // The same for a text already made printable, such as one holding a name escaped
  // from the disk (code_page.h), whose marks must reach the reader as they are.
  void FailPrintable(int code, const std::string& shown);
  // The closing line ("N file(s) packed ..."): always shown, however many lines came before.
  void Summary(const std::string& text);
  int code() const { return code_; }
  // Every line, the summary last.
  std::string text() const { return text_ + summary_; }
  // Copies the text into buf, never more than size bytes, NUL-terminated when size > 0,
  // cut at a character boundary so no half Shift-JIS character is left at the end. When
  // the lines do not fit, the first ones that do are kept, then how many were left out,
  // then the summary.
  void CopyTo(char* buf, size_t size) const;

 private:
  int code_ = 0;
  std::string text_, summary_;
  size_t dropped_ = 0;  // lines past the text's own limit
};

// Text as a report shows it: control bytes (ESC, BEL, ...) and bytes that are no Shift-JIS
// character become "<1B>"; so does '<' itself, so the form cannot be mistaken. Names from
// an archive go through this, so a listing cannot drive the terminal or log that shows it.
std::string Printable(const std::string& text);

}  // namespace unlha
