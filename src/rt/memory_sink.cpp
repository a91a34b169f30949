#include "rt/memory_sink.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vostel {

char* MemorySink::Room(std::size_t bound) {
  if (!data_ || capacity_ - size_ < bound) {
    const std::size_t capacity = std::max({capacity_ * 2, size_ + bound, std::size_t{4096}});
    auto data = std::make_unique<char[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void MemorySink::Append(std::string_view bytes) {
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

void MemorySink::WriteLine(std::string_view line) {
  PutFileLine(line, [this](std::string_view bytes) { Append(bytes); });
}

void MemorySink::CommitLine(std::size_t length) {
  char* line = data_.get() + size_;
  if (std::memchr(line, '\n', length) != nullptr) {
    // A line feed in the line becomes CR LF: the line is written again
    // through a copy, where it stands.
    const std::string copy(line, length);
    WriteLine(copy);
    return;
  }
  size_ += length;
  line[length] = '\r';
  line[length + 1] = '\n';
  size_ += 2;
}

}  // namespace vostel
