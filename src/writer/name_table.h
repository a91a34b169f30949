// The Maximus names given so far, compared without regard to the case of the
// ASCII letters: an open-addressing table, so that checking a name costs the
// same however many areas have been written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class NameTable {
 public:
  explicit NameTable(std::size_t expected = 0);
  // The area that holds `name` in any letter case, if one does.
  std::optional<std::size_t> Find(std::string_view name) const;
  // Records that `area` holds `name`, which no area holds yet.
  void Insert(std::string_view name, std::size_t area);

 private:
  struct Entry {
    std::string key;  // upper case; names are short, so it stays inside the string
    std::size_t area = 0;
    bool used = false;
  };
  std::size_t SlotOf(std::string_view upper) const;
  void Grow();

  std::vector<Entry> slots_;
  std::size_t count_ = 0;
};

}  // namespace vostel
