// The output file: the Maximus control file that the run creates. Lines are
// gathered in a buffer and written in large pieces; a failed write ends the
// run with "cannot write output file (%s)". The file takes the place of an
// earlier control file only when it is whole (see rt/file_replace.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "rt/file_replace.h"
#include "rt/line_sink.h"

namespace vostel {

class OutputFile : public LineSink {
 public:
  // Takes over the file that this run has just begun; `path` is the output
  // path as the messages name it.
  void Adopt(FileReplacement file, std::string path);
  bool created() const { return created_; }

  void WriteLine(std::string_view line) override;
  // The room lies in the output buffer itself, so a line is built where it
  // will be written.
  char* LineRoom(std::size_t bound) override;
  void CommitLine(std::size_t length) override;
  char* BytesRoom(std::size_t bound) override;
  void CommitBytes(std::size_t length) override { used_ += length; }
  // Hands every buffered byte to the system.
  void Flush();
  // Flushes, closes and puts the file in place; a failure ends the run.
  void Close();
  // The end of a failed run: writes what is buffered and closes, ignoring
  // failures; then puts what was written in place, or with -k deletes it and
  // leaves an earlier control file as it was.
  void Abandon();

 private:
  // Adds bytes to the buffer, flushing it when it is full.
  void Append(std::string_view bytes);

  static constexpr std::size_t kBufferSize = 1 << 16;
  std::optional<FileReplacement> file_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool created_ = false;
  bool failed_ = false;
  bool room_in_buffer_ = false;
};

}  // namespace vostel
