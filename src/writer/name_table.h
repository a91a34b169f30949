// The Maximus names given so far, compared without regard to the case of the
// ASCII letters. Names come in runs that step by one ("A9", "A10", "A11"), so
// a name is kept as its stem and number, and each stem as runs of numbers
// given one after the other: checking a name costs the same however many
// areas have been written, and touches little memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vostel {

class NameTable {
 public:
  explicit NameTable(std::size_t expected = 0);
  // The area that holds `name` in any letter case, if one does; else `area`
  // holds it from now on.
  std::optional<std::size_t> Claim(std::string_view name, std::size_t area);

 private:
  // Numbers first..last given to the areas named_[at] onward, one each.
  struct Run {
    std::uint32_t last;
    std::size_t at;
  };
  using Runs = std::map<std::uint32_t, Run>;  // by first number
  struct Stem {
    Runs runs;
    Runs::iterator growing;  // the run given a number last, if `runs` has one
  };
  // A name split at its last digits (nine at most) into the number and the
  // stem: the rest in upper case with the count of those digits, so that
  // "E07" and "E7" differ.
  struct Parts {
    std::size_t stem_size;
    std::size_t digits;
    std::uint32_t number;
  };
  static Parts Split(std::string_view name);
  // The stem of `name`, or null; the stem asked for last is answered without
  // hashing. Leaves the stem's key in `key_` when it has to hash.
  Stem* FindStem(std::string_view name, const Parts& parts);
  void MakeKey(std::string_view name, const Parts& parts);
  // The area that holds `number` under `stem`, if one does.
  std::optional<std::size_t> FindIn(const Stem& stem, std::uint32_t number) const;

  std::unordered_map<std::string, Stem> stems_;
  const std::string* last_key_ = nullptr;  // elements of stems_ never move
  Stem* last_stem_ = nullptr;
  std::string key_;
  std::vector<std::uint32_t> named_;  // the areas in the order they were named
};

}  // namespace vostel
