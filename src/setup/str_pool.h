// A bounded run of strings. Each string costs its length plus one byte (its
// terminating NUL in the original layout); a string that would take the pool
// beyond its capacity ends the run with "%s too long" and the pool's name.
// The bound alone is a budget, for a reader that keeps its strings elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// The bytes a run of strings has taken of its capacity.
class StrBudget {
 public:
  StrBudget(std::size_t capacity, std::string name) : capacity_(capacity), name_(std::move(name)) {}

  // Takes a string of `length` bytes; fills the budget exactly at most.
  void Take(std::size_t length);
  void Clear() { used_ = 0; }

  std::size_t used() const { return used_; }
  std::size_t capacity() const { return capacity_; }

  bool operator==(const StrBudget&) const = default;

 private:
  std::size_t capacity_;
  std::string name_;
  std::size_t used_ = 0;
};

class StrPool {
 public:
  StrPool(std::size_t capacity, std::string name) : budget_(capacity, std::move(name)) {}

  // Appends `text`; fills the pool exactly at most.
  void Append(std::string_view text);
  void Clear() {
    strings_.clear();
    budget_.Clear();
  }

  const std::vector<std::string>& strings() const { return strings_; }
  std::size_t used() const { return budget_.used(); }
  std::size_t capacity() const { return budget_.capacity(); }

  bool operator==(const StrPool&) const = default;

 private:
  StrBudget budget_;
  std::vector<std::string> strings_;
};

}  // namespace vostel
