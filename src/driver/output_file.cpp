#include "driver/output_file.h"

#include <cstring>

#include "base/fatal.h"
#include "rt/format.h"

namespace vostel {

void OutputFile::Adopt(File file, std::string path) {
  file_ = std::move(file);
  path_ = std::move(path);
  id_ = file_.Id();
  created_ = true;
  for (std::unique_ptr<char[]>& buffer : buffers_) buffer = std::make_unique<char[]>(kBufferSize);
  current_ = 0;
  writer_ = std::make_unique<WriteBehind>(file_);
  used_ = 0;
}

void OutputFile::WriteFailed() {
  failed_ = true;
  FatalError("cannot write output file (%s)", path_);
}

void OutputFile::FlushBehind() {
  if (used_ == 0 || failed_) return;
  if (!writer_->Hand(std::string_view(buffer(), used_))) WriteFailed();
  used_ = 0;
  // The next buffer is free once the hand-over that filled it last is written.
  current_ = (current_ + 1) % kBuffers;
  const std::size_t handed = writer_->handed();
  if (handed >= kBuffers && !writer_->WaitForWritten(handed - kBuffers + 1)) WriteFailed();
}

void OutputFile::Append(std::string_view bytes) {
  if (used_ + bytes.size() > kBufferSize) {
    FlushBehind();
    if (bytes.size() > kBufferSize) {
      if (failed_) return;
      if (!writer_->Wait() || !file_.WriteAll(bytes)) WriteFailed();
      return;
    }
  }
  std::memcpy(buffer() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputFile::WriteLine(std::string_view line) {
  PutFileLine(line, [this](std::string_view bytes) { Append(bytes); });
}

char* OutputFile::LineRoom(std::size_t bound) {
  // The line and its line end. A line that holds a line feed is written
  // through a copy (see CommitLine), so it needs no more room here.
  room_in_buffer_ = bound + 2 <= kBufferSize;
  if (!room_in_buffer_) return LineSink::LineRoom(bound);
  if (used_ + bound + 2 > kBufferSize) FlushBehind();
  return buffer() + used_;
}

void OutputFile::CommitLine(std::size_t length) {
  if (!room_in_buffer_) {
    LineSink::CommitLine(length);
    return;
  }
  char* line = buffer() + used_;
  if (std::memchr(line, '\n', length) != nullptr) {
    std::string copy(line, length);
    WriteLine(copy);
    return;
  }
  used_ += length;
  Append("\r\n");
}

char* OutputFile::BytesRoom(std::size_t bound) {
  if (bound > kBufferSize) return nullptr;
  if (used_ + bound > kBufferSize) FlushBehind();
  return buffer() + used_;
}

void OutputFile::Flush() {
  if (failed_) return;
  FlushBehind();
  if (!writer_->Wait()) WriteFailed();
}

void OutputFile::Close() {
  Flush();
  if (!file_.Close()) WriteFailed();
}

std::optional<std::string> OutputFile::FailedWrite() {
  if (!created_ || failed_ || writer_->Wait()) return std::nullopt;
  failed_ = true;
  return FormatToBuffer("cannot write output file (%s)", path_);
}

void OutputFile::Abandon(bool kill) {
  if (!created_) return;
  if (!writer_->Wait()) failed_ = true;
  if (file_.is_open() && !failed_ && used_ != 0) {
    file_.WriteAll(std::string_view(buffer(), used_));
  }
  used_ = 0;
  file_.Close();
  // Only the plain file that this run created is deleted: never a device, and
  // never a file that has taken its name meanwhile.
  if (kill && id_) File::DeleteIfStill(path_.c_str(), *id_);
}

}  // namespace vostel
