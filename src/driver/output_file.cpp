/*
 * Gathers output in one buffer and hands it to the replacement file when the next piece would not
 * fit. Adopt must come first, since it sets the file and allocates the buffer. A Room call gives
 * the free space after used_ and its Commit call moves used_ past what was built there, so nothing
 * may be appended between the two.
 */
#include "driver/output_file.h"

#include <cstring>

#include "base/fatal.h"
#include "rt/format.h"

namespace vostel {

void OutputFile::Adopt(FileReplacement file, std::string path) {
  file_ = std::move(file);
  path_ = std::move(path);
  created_ = true;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  used_ = 0;
}

void OutputFile::Append(std::string_view bytes) {
  if (used_ + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() > kBufferSize) {
      if (!failed_ && !file_->file().WriteAll(bytes)) {
        // Set first because FatalError does not return: Abandon reads it and then writes nothing
        // more.
        failed_ = true;
        FatalError("cannot write output file (%s)", path_);
      }
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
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
  if (used_ + bound + 2 > kBufferSize) Flush();
  return buffer_.get() + used_;
}

void OutputFile::CommitLine(std::size_t length) {
  if (!room_in_buffer_) {
    LineSink::CommitLine(length);
    return;
  }
  char* line = buffer_.get() + used_;
  if (std::memchr(line, '\n', length) != nullptr) {
    std::string copy(line, length);
    // The line lies in the free part of the buffer, just where WriteLine appends, so it is copied
    // out before it could be overwritten.
    WriteLine(copy);
    return;
  }
  used_ += length;
  Append("\r\n");
}

char* OutputFile::BytesRoom(std::size_t bound) {
  if (bound > kBufferSize) return nullptr;
  if (used_ + bound > kBufferSize) Flush();
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  if (used_ == 0 || failed_) return;
  bool ok = file_->file().WriteAll(std::string_view(buffer_.get(), used_));
  used_ = 0;
  if (!ok) {
    failed_ = true;
    FatalError("cannot write output file (%s)", path_);
  }
}

void OutputFile::Close() {
  Flush();
  if (!file_->Commit()) {
    failed_ = true;
    FatalError("cannot write output file (%s)", path_);
  }
}

void OutputFile::Abandon() {
  // A run can fail before Adopt, when there is no file yet.
  if (!created_) return;
  if (file_->file().is_open() && !failed_ && used_ != 0) {
    file_->file().WriteAll(std::string_view(buffer_.get(), used_));
  }
  used_ = 0;
  file_->Abandon();
}

}  // namespace vostel
