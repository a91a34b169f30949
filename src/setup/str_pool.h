// A bounded run of strings. Each string costs its length plus one byte (its
// terminating NUL in the original layout); a string that would take the pool
// beyond its capacity ends the run with "%s too long" and the pool's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class StrPool {
 public:
  StrPool(std::size_t capacity, std::string name) : capacity_(capacity), name_(std::move(name)) {}

  // Appends `text`; fills the pool exactly at most.
  void Append(std::string_view text);
  void Clear() {
    strings_.clear();
    used_ = 0;
  }

  const std::vector<std::string>& strings() const { return strings_; }
  std::size_t used() const { return used_; }
  std::size_t capacity() const { return capacity_; }

  bool operator==(const StrPool&) const = default;

 private:
  std::size_t capacity_;
  std::string name_;
  std::vector<std::string> strings_;
  std::size_t used_ = 0;
};

}  // namespace vostel
