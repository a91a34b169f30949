// Lines gathered in memory as a file would hold them (every line feed as
// CR LF, each line ended by CR LF), for output that is made in one place and
// written out in another.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "rt/line_sink.h"

namespace vostel {

class MemorySink : public LineSink {
 public:
  void WriteLine(std::string_view line) override;
  char* LineRoom(std::size_t bound) override { return Room(bound + 2); }
  void CommitLine(std::size_t length) override;
  char* BytesRoom(std::size_t bound) override { return Room(bound); }
  void CommitBytes(std::size_t length) override { size_ += length; }

  std::string_view bytes() const { return std::string_view(data_.get(), size_); }
  std::size_t size() const { return size_; }
  // Forgets the bytes and keeps the memory.
  void clear() { size_ = 0; }

 private:
  // Room for `bound` bytes behind the ones gathered.
  char* Room(std::size_t bound);
  void Append(std::string_view bytes);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vostel
