// Where finished output lines go: each line is written followed by a line
// end, and every line feed reaches the file as CR LF.
#pragma once

#include <string>
#include <string_view>

namespace vostel {

// Calls put(bytes) with the pieces of `line` as a file holds it: every line
// feed as CR LF, and CR LF at the end.
template <typename Put>
void PutFileLine(std::string_view line, Put&& put) {
  for (std::size_t lf; (lf = line.find('\n')) != std::string_view::npos;) {
    put(line.substr(0, lf));
    put(std::string_view("\r\n"));
    line.remove_prefix(lf + 1);
  }
  put(line);
  put(std::string_view("\r\n"));
}

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void WriteLine(std::string_view line) = 0;

  // Room for a line of at most `bound` bytes, to be built in place and then
  // either handed to CommitLine or left, which writes nothing.
  virtual char* LineRoom(std::size_t bound) {
    room_.resize(bound);
    return room_.data();
  }
  // Writes the first `length` bytes of the room as a line.
  virtual void CommitLine(std::size_t length) { WriteLine(std::string_view(room_.data(), length)); }

  // Room for whole finished lines of at most `bound` bytes, CR LF line ends
  // included, to be built in place and handed to CommitBytes; null when the
  // sink has no room that large.
  virtual char* BytesRoom(std::size_t bound) = 0;
  virtual void CommitBytes(std::size_t length) = 0;

 protected:
  std::string room_;
};

// Collects the lines as the file would hold them, for tests.
class StringLineSink : public LineSink {
 public:
  void WriteLine(std::string_view line) override;
  char* BytesRoom(std::size_t bound) override { return LineRoom(bound); }
  void CommitBytes(std::size_t length) override { text_.append(room_.data(), length); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace vostel
