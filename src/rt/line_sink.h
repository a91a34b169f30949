// Where finished output lines go: each line is written followed by a line
// end, and every line feed reaches the file as CR LF.
#pragma once

#include <string>
#include <string_view>

namespace vostel {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void WriteLine(std::string_view line) = 0;
};

// Collects the lines as the file would hold them, for tests.
class StringLineSink : public LineSink {
 public:
  void WriteLine(std::string_view line) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace vostel
