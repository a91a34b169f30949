// The output file: the Maximus control file that the run creates. Lines are
// gathered in a buffer and written in large pieces, behind the run: while one
// buffer is written, the next is filled. A failed write ends the run with
// "cannot write output file (%s)" as soon as it is known, and before any
// later error is reported.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "rt/file.h"
#include "rt/line_sink.h"
#include "rt/write_behind.h"

namespace vostel {

class OutputFile : public LineSink {
 public:
  // Takes over a file that this run has just created or truncated.
  void Adopt(File file, std::string path);
  bool created() const { return created_; }

  void WriteLine(std::string_view line) override;
  // The room lies in the output buffer itself, so a line is built where it
  // will be written.
  char* LineRoom(std::size_t bound) override;
  void CommitLine(std::size_t length) override;
  char* BytesRoom(std::size_t bound) override;
  void CommitBytes(std::size_t length) override { used_ += length; }
  // Hands every buffered byte to the system and waits until it has them.
  void Flush();
  // Flushes and closes; a failure ends the run.
  void Close();
  // For a run that has failed: the error of a write that was handed over
  // before the failure and has failed meanwhile, which is then the error to
  // report; none when every write went well.
  std::optional<std::string> FailedWrite();
  // The end of a failed run: writes what is buffered and closes, ignoring
  // failures; with `kill` deletes the file, if it is still the one created.
  void Abandon(bool kill);

 private:
  // Adds bytes to the buffer, flushing it when it is full.
  void Append(std::string_view bytes);
  // Hands the buffer over to be written and goes on in the next one.
  void FlushBehind();
  [[noreturn]] void WriteFailed();

  static constexpr std::size_t kBufferSize = 1 << 16;
  File file_;
  std::string path_;
  // The buffers, filled in turn: the current one, and those handed over
  // before, which are written meanwhile.
  static constexpr std::size_t kBuffers = 8;
  std::array<std::unique_ptr<char[]>, kBuffers> buffers_;
  std::size_t current_ = 0;
  char* buffer() const { return buffers_[current_].get(); }
  // Ends (waiting for the writes under way) before the buffers go.
  std::unique_ptr<WriteBehind> writer_;
  std::size_t used_ = 0;
  std::optional<FileId> id_;
  bool created_ = false;
  bool failed_ = false;
  bool room_in_buffer_ = false;
};

}  // namespace vostel
