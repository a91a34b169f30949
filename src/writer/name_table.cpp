#include "writer/name_table.h"

#include "setup/keyword.h"

namespace vostel {
namespace {

constexpr std::size_t kNumberDigits = 9;  // the most digits that a number holds

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NameTable::NameTable(std::size_t expected) { named_.reserve(expected); }

NameTable::SplitName NameTable::Split(std::string_view name) {
  std::size_t digits = 0;
  while (digits < name.size() && digits < kNumberDigits &&
         IsDigit(name[name.size() - 1 - digits])) {
    ++digits;
  }
  SplitName split;
  std::size_t stem_size = name.size() - digits;
  split.stem.reserve(stem_size + 1);
  for (std::size_t i = 0; i < stem_size; ++i) split.stem.push_back(AsciiUpper(name[i]));
  split.stem.push_back(static_cast<char>('0' + digits));
  for (std::size_t i = stem_size; i < name.size(); ++i) {
    split.number = split.number * 10 + static_cast<std::uint32_t>(name[i] - '0');
  }
  return split;
}

NameTable::Stem* NameTable::FindStem(const std::string& stem) const {
  if (last_key_ != nullptr && *last_key_ == stem) return last_stem_;
  auto it = stems_.find(stem);
  if (it == stems_.end()) return nullptr;
  last_key_ = &it->first;
  last_stem_ = it->second.get();
  return last_stem_;
}

std::optional<std::size_t> NameTable::Find(std::string_view name) const {
  SplitName split = Split(name);
  const Stem* stem = FindStem(split.stem);
  if (stem == nullptr) return std::nullopt;
  auto after = stem->runs.upper_bound(split.number);
  if (after == stem->runs.begin()) return std::nullopt;
  const auto& [first, run] = *std::prev(after);
  if (split.number > run.last) return std::nullopt;
  return named_[run.at + (split.number - first)];
}

void NameTable::Insert(std::string_view name, std::size_t area) {
  SplitName split = Split(name);
  Stem* found = FindStem(split.stem);
  if (found == nullptr) {
    found = (stems_[split.stem] = std::make_unique<Stem>()).get();
  }
  Stem& stem = *found;
  bool extended = false;
  if (stem.has_growing) {
    Run& run = stem.runs.at(stem.growing);
    // The next number, given to the next area named: the run goes on.
    if (split.number == run.last + 1 && run.at + (run.last - stem.growing) + 1 == named_.size()) {
      run.last = split.number;
      extended = true;
    }
  }
  if (!extended) {
    stem.runs.emplace(split.number, Run{split.number, named_.size()});
    stem.growing = split.number;
    stem.has_growing = true;
  }
  named_.push_back(static_cast<std::uint32_t>(area));
}

}  // namespace vostel
