// A source of bytes that is read strictly forward and can move forward
// without reading: a file, or a block of memory for tests and fuzzing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rt/file.h"

namespace vostel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `count` bytes; the number read, 0 at the end, -1 on error.
  virtual std::ptrdiff_t Read(void* buffer, std::size_t count) = 0;
  // Moves forward by `distance` bytes; the new absolute position.
  virtual std::uint64_t Skip(std::uint32_t distance) = 0;
  // The next `count` bytes where the source already holds them together, and
  // moves past them; null, moving nowhere, where it does not. The bytes stay
  // valid until the next call.
  virtual const std::uint8_t* Borrow(std::size_t count) {
    (void)count;
    return nullptr;
  }
};

// Reads a file through a buffer of its own, so that many small reads cost
// few system calls; moving forward passes over buffered bytes first.
class FileSource : public ByteSource {
 public:
  explicit FileSource(File& file) : file_(file) {}
  std::ptrdiff_t Read(void* buffer, std::size_t count) override {
    if (next_ == end_) {
      if (count >= kBufferSize) return file_.Read(buffer, count);
      std::ptrdiff_t got = file_.Read(buffer_, kBufferSize);
      if (got <= 0) return got;
      next_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    std::size_t take = std::min(count, end_ - next_);
    std::memcpy(buffer, buffer_ + next_, take);
    next_ += take;
    return static_cast<std::ptrdiff_t>(take);
  }
  std::uint64_t Skip(std::uint32_t distance) override {
    std::size_t buffered = end_ - next_;
    if (distance <= buffered) {
      next_ += distance;
      return file_.Skip(0) - (end_ - next_);
    }
    next_ = end_ = 0;
    return file_.Skip(static_cast<std::uint32_t>(distance - buffered));
  }
  const std::uint8_t* Borrow(std::size_t count) override {
    if (end_ - next_ < count) return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_ + next_);
    next_ += count;
    return bytes;
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  File& file_;
  char buffer_[kBufferSize];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t Read(void* buffer, std::size_t count) override {
    if (pos_ >= bytes_.size()) return 0;
    std::size_t take = std::min<std::uint64_t>(count, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return static_cast<std::ptrdiff_t>(take);
  }
  std::uint64_t Skip(std::uint32_t distance) override {
    pos_ += distance;
    return pos_;
  }
  const std::uint8_t* Borrow(std::size_t count) override {
    if (pos_ > bytes_.size() || bytes_.size() - pos_ < count) return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos_);
    pos_ += count;
    return bytes;
  }

 private:
  std::string_view bytes_;
  std::uint64_t pos_ = 0;
};

}  // namespace vostel
