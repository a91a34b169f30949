/*
 * Grants each name to the first area that claims it and reports that holder to later claimants. A
 * name is split into stem and trailing number, the stem is found by hash, and the number is looked
 * up among that stem's runs. A run's areas must lie side by side in named_, which gains one entry
 * for each name granted.
 */
#include "writer/name_table.h"

#include "base/keyword.h"

namespace vostel {
namespace {

// Nine digits keep the number, and run.last + 1, within 32 bits.
constexpr std::size_t kNumberDigits = 9;  // the most digits that a number holds

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NameTable::NameTable(std::size_t expected) { named_.reserve(expected); }

NameTable::Parts NameTable::Split(std::string_view name) {
  Parts parts{name.size(), 0, 0};
  while (parts.digits < name.size() && parts.digits < kNumberDigits &&
         IsDigit(name[name.size() - 1 - parts.digits])) {
    ++parts.digits;
  }
  parts.stem_size = name.size() - parts.digits;
  for (std::size_t i = parts.stem_size; i < name.size(); ++i) {
    parts.number = parts.number * 10 + static_cast<std::uint32_t>(name[i] - '0');
  }
  return parts;
}

void NameTable::MakeKey(std::string_view name, const Parts& parts) {
  key_.resize(parts.stem_size + 1);
  for (std::size_t i = 0; i < parts.stem_size; ++i) key_[i] = AsciiUpper(name[i]);
  // The digit count always closes the key, so "ABC" gives "ABC0" while "ABC0" gives "ABC1".
  key_[parts.stem_size] = static_cast<char>('0' + parts.digits);
}

NameTable::Stem* NameTable::FindStem(std::string_view name, const Parts& parts) {
  if (last_key_ != nullptr && last_key_->size() == parts.stem_size + 1 &&
      last_key_->back() == static_cast<char>('0' + parts.digits)) {
    std::size_t i = 0;
    while (i < parts.stem_size && AsciiUpper(name[i]) == (*last_key_)[i]) ++i;
    if (i == parts.stem_size) return last_stem_;
  }
  MakeKey(name, parts);
  auto it = stems_.find(key_);
  if (it == stems_.end()) return nullptr;
  last_key_ = &it->first;
  last_stem_ = &it->second;
  return last_stem_;
}

std::optional<std::size_t> NameTable::FindIn(const Stem& stem, std::uint32_t number) const {
  // Runs never overlap, so only the last one starting at or before the number can hold it.
  auto after = stem.runs.upper_bound(number);
  if (after == stem.runs.begin()) return std::nullopt;
  const auto& [first, run] = *std::prev(after);
  if (number > run.last) return std::nullopt;
  return named_[run.at + (number - first)];
}

std::optional<std::size_t> NameTable::Claim(std::string_view name, std::size_t area) {
  Parts parts = Split(name);
  std::uint32_t number = parts.number;
  Stem* stem = FindStem(name, parts);
  if (stem == nullptr) {  // FindStem has left the key
    stem = &stems_[key_];
    stem->growing = stem->runs.end();
  } else if (stem->growing != stem->runs.end()) {
    // The next number, given to the next area named, and not yet held: the
    // run goes on.
    auto& [first, run] = *stem->growing;
    auto next = std::next(stem->growing);
    // With numbers 5 to 7 at index 3, 8 joins only while named_ has 6 entries; a name granted
    // elsewhere in between ends the run.
    if (number == run.last + 1 && run.at + (run.last - first) + 1 == named_.size() &&
        (next == stem->runs.end() || next->first > number)) {
      run.last = number;
      named_.push_back(static_cast<std::uint32_t>(area));
      return std::nullopt;
    }
  }
  if (std::optional<std::size_t> held = FindIn(*stem, number)) return held;
  // The run takes the size of named_ before the push, which is the index its first area gets.
  stem->growing = stem->runs.emplace(number, Run{number, named_.size()}).first;
  named_.push_back(static_cast<std::uint32_t>(area));
  return std::nullopt;
}

}  // namespace vostel
