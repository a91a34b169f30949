// The Maximus names given so far, compared without regard to the case of the
// ASCII letters: an open-addressing table of short upper-case keys, so that
// checking a name costs the same however many areas have been written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/large_block.h"

namespace vostel {

class NameTable {
 public:
  explicit NameTable(std::size_t expected = 0);
  // The area that holds `name` in any letter case, if one does.
  std::optional<std::size_t> Find(std::string_view name) const;
  // Records that `area` holds `name`, which no area holds yet.
  void Insert(std::string_view name, std::size_t area);

 private:
  static constexpr std::size_t kKeyRoom = 15;  // area names have at most 9 characters
  struct Entry {
    std::array<char, kKeyRoom> key{};
    std::uint8_t length = 0;  // 0 for a free slot (names are never empty)
    std::uint32_t area = 0;
  };
  std::size_t SlotOf(std::string_view upper) const;
  void Grow();

  std::vector<Entry, LargeBlockAllocator<Entry>> slots_;
  std::size_t count_ = 0;
  std::vector<std::pair<std::string, std::size_t>> long_names_;  // beyond the key's room
};

}  // namespace vostel
