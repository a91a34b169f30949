// The Maximus names given so far, compared without regard to the case of the
// ASCII letters. Names come in runs that step by one ("A9", "A10", "A11"), so
// a name is kept as its stem and number, and each stem as runs of numbers
// given one after the other: checking a name costs the same however many
// areas have been written, and touches little memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // A name split at its last digits (nine at most): the stem is the rest in
  // upper case with the number of those digits, so that "E07" and "E7" differ.
  struct SplitName {
    std::string stem;
    std::uint32_t number = 0;
  };
  static SplitName Split(std::string_view name);

  // Numbers first..last given to the areas named_[at] onward, one each.
  struct Run {
    std::uint32_t last;
    std::size_t at;
  };
  struct Stem {
    std::map<std::uint32_t, Run> runs;  // by first number
    std::uint32_t growing = 0;          // the first number of the run given last
    bool has_growing = false;
  };
  // The stem, or null; the stem asked for last is answered without hashing.
  Stem* FindStem(const std::string& stem) const;

  std::unordered_map<std::string, std::unique_ptr<Stem>> stems_;
  mutable const std::string* last_key_ = nullptr;  // keys of stems_ never move
  mutable Stem* last_stem_ = nullptr;
  std::vector<std::uint32_t> named_;  // the areas in the order they were named
};

}  // namespace vostel
