#include "writer/name_table.h"

#include "setup/keyword.h"

namespace vostel {
namespace {

constexpr std::size_t kNumberDigits = 9;  // the most digits that a number holds

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NameTable::NameTable(std::size_t expected) { named_.reserve(expected); }

std::uint32_t NameTable::Split(std::string_view name) const {
  std::size_t digits = 0;
  while (digits < name.size() && digits < kNumberDigits &&
         IsDigit(name[name.size() - 1 - digits])) {
    ++digits;
  }
  std::size_t stem_size = name.size() - digits;
  key_.resize(stem_size + 1);
  for (std::size_t i = 0; i < stem_size; ++i) key_[i] = AsciiUpper(name[i]);
  key_[stem_size] = static_cast<char>('0' + digits);
  std::uint32_t number = 0;
  for (std::size_t i = stem_size; i < name.size(); ++i) {
    number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
  }
  return number;
}

NameTable::Stem* NameTable::FindStem() const {
  if (last_key_ != nullptr && *last_key_ == key_) return last_stem_;
  auto it = stems_.find(key_);
  if (it == stems_.end()) return nullptr;
  last_key_ = &it->first;
  last_stem_ = it->second.get();
  return last_stem_;
}

std::optional<std::size_t> NameTable::FindIn(const Stem& stem, std::uint32_t number) const {
  auto after = stem.runs.upper_bound(number);
  if (after == stem.runs.begin()) return std::nullopt;
  const auto& [first, run] = *std::prev(after);
  if (number > run.last) return std::nullopt;
  return named_[run.at + (number - first)];
}

std::optional<std::size_t> NameTable::Find(std::string_view name) const {
  std::uint32_t number = Split(name);
  const Stem* stem = FindStem();
  if (stem == nullptr) return std::nullopt;
  return FindIn(*stem, number);
}

std::optional<std::size_t> NameTable::Claim(std::string_view name, std::size_t area) {
  std::uint32_t number = Split(name);
  Stem* stem = FindStem();
  if (stem == nullptr) {
    stem = (stems_[key_] = std::make_unique<Stem>()).get();
    stem->growing = stem->runs.end();
  } else if (std::optional<std::size_t> held = FindIn(*stem, number)) {
    return held;
  }
  // The next number, given to the next area named: the run goes on.
  if (stem->growing != stem->runs.end()) {
    auto& [first, run] = *stem->growing;
    if (number == run.last + 1 && run.at + (run.last - first) + 1 == named_.size()) {
      run.last = number;
      named_.push_back(static_cast<std::uint32_t>(area));
      return std::nullopt;
    }
  }
  stem->growing = stem->runs.emplace(number, Run{number, named_.size()}).first;
  named_.push_back(static_cast<std::uint32_t>(area));
  return std::nullopt;
}

}  // namespace vostel
