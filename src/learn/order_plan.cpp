#include "learn/order_plan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/fatal.h"
#include "base/keyword.h"
#include "writer/area_name.h"
#include "writer/mask.h"
#include "writer/order_resolver.h"

namespace vostel {
namespace {

bool IsWild(char c) { return c == '*' || c == '?'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::optional<std::string> Successor(std::string name) {
  try {
    UpdateAreaName(name);
    return name;
  } catch (const Fatal&) {
    return std::nullopt;
  }
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// Wishes [begin, end) placed by one line: a literal tag, a prefix and "*",
// or "*" and a suffix (`prefix` then holds the suffix); or, when `wild` is
// not empty, that mask with "?" where the tags differ.
struct Run {
  std::size_t begin = 0, end = 0;
  std::string prefix;
  bool literal = false;
  bool suffix = false;
  std::string wild;
  bool tried_shorter = false, tried_wild = false;  // before it splits
};

// The prefix masks of the lines, for finding the longest one that a tag
// begins with; of masks written twice the first line counts.
class PrefixTrie {
 public:
  PrefixTrie() : lines_(1, kNone) {}
  void Add(std::string_view prefix, std::size_t line) {
    std::size_t node = 0;
    for (char c : prefix) {
      auto [it, added] = children_.try_emplace(Key(node, c), lines_.size());
      if (added) lines_.push_back(kNone);
      node = it->second;
    }
    if (lines_[node] == kNone) lines_[node] = line;
  }
  // Every line whose prefix `tag` begins with, with the prefix's length,
  // shortest first.
  template <typename Visit>
  void ForEach(std::string_view tag, Visit&& visit) const {
    std::size_t node = 0;
    for (std::size_t depth = 0;; ++depth) {
      if (lines_[node] != kNone) visit(lines_[node], depth);
      if (depth == tag.size()) break;
      auto it = children_.find(Key(node, tag[depth]));
      if (it == children_.end()) break;
      node = it->second;
    }
  }
  // The line of the longest prefix of `tag` that is a mask, and its length.
  std::optional<std::pair<std::size_t, std::size_t>> Longest(std::string_view tag) const {
    std::optional<std::pair<std::size_t, std::size_t>> best;
    std::size_t node = 0;
    for (std::size_t depth = 0;; ++depth) {
      if (lines_[node] != kNone) best = {{lines_[node], depth}};
      if (depth == tag.size()) break;
      auto it = children_.find(Key(node, tag[depth]));
      if (it == children_.end()) break;
      node = it->second;
    }
    return best;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::uint64_t Key(std::size_t node, char c) {
    return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
  }
  std::unordered_map<std::uint64_t, std::size_t> children_;
  std::vector<std::size_t> lines_;
};

std::string CommonPrefix(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                         const Run& run) {
  std::string_view first = tags[wishes[run.begin].area];
  std::size_t length = first.size();
  for (std::size_t w = run.begin + 1; w < run.end; ++w) {
    std::string_view tag = tags[wishes[w].area];
    std::size_t k = 0;
    while (k < length && k < tag.size() && tag[k] == first[k]) ++k;
    length = k;
  }
  std::string prefix(first.substr(0, length));
  // A mask's wildcard matches more than itself: the prefix stops before it.
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (IsWild(prefix[k])) return prefix.substr(0, k);
  }
  return prefix;
}

std::string CommonSuffix(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                         const Run& run) {
  std::string_view first = tags[wishes[run.begin].area];
  std::size_t length = first.size();
  for (std::size_t w = run.begin + 1; w < run.end; ++w) {
    std::string_view tag = tags[wishes[w].area];
    std::size_t k = 0;
    while (k < length && k < tag.size() && tag[tag.size() - 1 - k] == first[first.size() - 1 - k]) {
      ++k;
    }
    length = k;
  }
  std::string suffix(first.substr(first.size() - length));
  for (std::size_t k = suffix.size(); k > 0; --k) {
    if (IsWild(suffix[k - 1])) return suffix.substr(k);
  }
  return suffix;
}

// The tags of a run column by column, up to the shortest of them: "?" where
// they differ. Tags of one length give the whole of it; else it ends after
// its last column that they share, with "*". Empty without a "?".
std::string WildMask(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                     const Run& run) {
  std::string_view first = tags[wishes[run.begin].area];
  std::string mask(first);
  bool one_length = true;
  for (std::size_t w = run.begin + 1; w < run.end; ++w) {
    std::string_view tag = tags[wishes[w].area];
    one_length = one_length && tag.size() == first.size();
    if (tag.size() < mask.size()) mask.resize(tag.size());
    for (std::size_t k = 0; k < mask.size(); ++k) {
      if (mask[k] != tag[k]) mask[k] = '?';
    }
  }
  if (!one_length) {
    std::size_t keep = mask.size();
    while (keep > 0 && mask[keep - 1] == '?') --keep;
    mask.resize(keep);
    mask += '*';
  }
  // A mask that begins with "?" would be tried on every tag.
  if (mask.find('?') == std::string::npos || mask.front() == '?') return {};
  return mask;
}

std::size_t LiteralBytes(std::string_view mask) {
  return static_cast<std::size_t>(
      std::count_if(mask.begin(), mask.end(), [](char c) { return !IsWild(c); }));
}

// The mask of a run: the tag of a run of one; else the longer of its tags'
// common beginning and common end, with "*".
void SetMask(std::span<const std::string_view> tags, std::span<const OrderWish> wishes, Run& run) {
  run.prefix = CommonPrefix(tags, wishes, run);
  run.suffix = false;
  run.wild.clear();
  run.literal =
      run.end - run.begin == 1 && run.prefix.size() == tags[wishes[run.begin].area].size();
  if (run.literal) return;
  std::string suffix = CommonSuffix(tags, wishes, run);
  if (suffix.size() > run.prefix.size()) {
    run.prefix = std::move(suffix);
    run.suffix = true;
  }
}

// The runs cut where the file's order or the name sequence breaks.
std::vector<Run> FirstRuns(std::span<const std::string_view> tags,
                           std::span<const OrderWish> wishes) {
  std::vector<Run> runs;
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    bool goes_on = false;
    if (w > 0 && wishes[w].area > wishes[w - 1].area) {
      std::optional<std::string> next = Successor(wishes[w - 1].name);
      goes_on = next && *next == wishes[w].name;
    }
    if (goes_on) {
      runs.back().end = w + 1;
    } else {
      runs.push_back(Run{w, w + 1, {}, false, false, {}, false, false});
    }
  }
  for (Run& run : runs) SetMask(tags, wishes, run);
  // A run that goes on in the file's order under the same mask as the one
  // before it was cut by its name alone: one line with a name-only line for
  // that name places both.
  std::vector<Run> merged;
  for (Run& run : runs) {
    if (!merged.empty() && !merged.back().literal && !run.literal &&
        merged.back().suffix == run.suffix &&
        wishes[run.begin].area > wishes[merged.back().end - 1].area) {
      // Or under masks of which one begins (ends) the other: the shorter.
      Run both{merged.back().begin, run.end, {}, false, false, {}, false, false};
      SetMask(tags, wishes, both);
      if (!both.prefix.empty() && both.suffix == run.suffix &&
          (both.prefix == run.prefix || both.prefix == merged.back().prefix)) {
        merged.back() = std::move(both);
        continue;
      }
    }
    merged.push_back(std::move(run));
  }
  return merged;
}

std::string LineOf(const Run& run) {
  if (run.literal) return run.prefix;
  if (!run.wild.empty()) return run.wild;
  return run.suffix ? "*" + run.prefix : run.prefix + "*";
}

// Where the lines place each area, by the converter's own placement: the
// index of its line (runs.size() for the closing "*"), or none.
std::vector<std::size_t> Placement(std::span<const std::string_view> tags,
                                   const std::vector<Run>& runs, bool closing_line) {
  constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
  std::vector<std::string> texts;
  texts.reserve(runs.size() + 1);
  for (const Run& run : runs) texts.push_back(LineOf(run));
  if (closing_line) texts.emplace_back("*");
  std::vector<std::optional<TagPlace>> places = PlaceTags(SplitOrderLines(texts), tags);
  std::vector<std::size_t> placed(tags.size(), kNowhere);
  for (std::size_t a = 0; a < tags.size(); ++a) {
    if (places[a]) placed[a] = places[a]->placing;
  }
  return placed;
}

// A run whose line places other areas tries its prefix (suffix) up to a
// dot, which counts less; false when there is none.
bool TryShorterMask(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                    Run& run) {
  run.tried_shorter = true;
  SetMask(tags, wishes, run);
  std::size_t dot = run.suffix ? run.prefix.find('.') : run.prefix.rfind('.');
  if (dot == std::string::npos) return false;
  std::size_t size = run.suffix ? run.prefix.size() - dot : dot + 1;
  if (size == run.prefix.size()) return false;
  run.prefix = run.suffix ? run.prefix.substr(dot) : run.prefix.substr(0, size);
  return true;
}

// A run that loses areas of its own tries the mask with "?" where its tags
// differ, which counts more, when that holds more literal bytes; false when
// it does not (nor when the tags have no common beginning).
bool TryWildMask(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                 Run& run) {
  run.tried_wild = true;
  std::string wild = WildMask(tags, wishes, run);
  SetMask(tags, wishes, run);
  if (wild.empty() || LiteralBytes(wild) <= run.prefix.size()) return false;
  run.wild = std::move(wild);
  return true;
}

// Mends the runs whose line places other areas than theirs or loses some of
// theirs, by another mask or by splitting them, until none does, or only
// runs of one area are left to blame.
std::vector<bool> Purify(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                         std::vector<Run>& runs, bool closing_line) {
  for (int round = 0;; ++round) {
    std::vector<std::size_t> placed = Placement(tags, runs, closing_line);
    std::vector<std::size_t> count(runs.size() + 1, 0);
    for (std::size_t line : placed) {
      if (line < count.size()) ++count[line];
    }
    // Where a line places an area that another run wishes, one of the two
    // is wrong: the one of fewer areas is blamed, as the cheaper to mend.
    // A run that places others (`takes`) tries a mask that counts less, one
    // that loses its own (`loses`) one that counts more; a wrong mask of one
    // run makes others look wrong too, so only the blamed ones change.
    std::vector<std::size_t> run_of(tags.size(), runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      for (std::size_t w = runs[r].begin; w < runs[r].end; ++w) run_of[wishes[w].area] = r;
    }
    std::vector<bool> oks(runs.size(), true), takes(runs.size(), false), loses(runs.size(), false);
    auto size_of = [&](std::size_t r) { return runs[r].end - runs[r].begin; };
    // A run without a common beginning or end ("*") is to blame anyway.
    std::vector<bool> vague(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r)
      vague[r] = !runs[r].literal && LiteralBytes(LineOf(runs[r])) == 0;
    for (std::size_t a = 0; a < tags.size(); ++a) {
      std::size_t owner = run_of[a], line = placed[a];
      if (owner == line || line >= runs.size()) {
        if (owner < runs.size() && owner != line) {
          oks[owner] = false;
          loses[owner] = true;
        }
        continue;
      }
      oks[line] = false;
      if (owner == runs.size()) {
        takes[line] = true;
        continue;
      }
      oks[owner] = false;
      bool blame_owner =
          size_of(owner) < size_of(line) || (size_of(owner) == size_of(line) && runs[line].literal);
      if (vague[owner] != vague[line]) blame_owner = vague[owner];
      if (size_of(line) == 1 && runs[line].literal) blame_owner = true;
      if (size_of(owner) == 1 && runs[owner].literal && !runs[line].literal) blame_owner = false;
      (blame_owner ? loses[owner] : takes[line]) = true;
    }
    // Bounded: after a few rounds every run that is wrong splits at once,
    // which lengthens the masks of the pieces.
    constexpr int kCarefulRounds = 12;
    bool careful = round < kCarefulRounds;
    bool changed = false;
    for (std::size_t r = 0; careful && r < runs.size(); ++r) {
      Run& run = runs[r];
      if (run.literal) continue;
      if (takes[r] && !run.tried_shorter) changed |= TryShorterMask(tags, wishes, run);
      if (loses[r] && !run.tried_wild) changed |= TryWildMask(tags, wishes, run);
    }
    if (changed) continue;
    // Then the blamed runs split; when none of them can, every run that is
    // wrong does.
    bool blamed_can_split = false;
    for (std::size_t r = 0; careful && r < runs.size(); ++r)
      blamed_can_split = blamed_can_split || ((takes[r] || loses[r]) && size_of(r) > 1);
    std::vector<Run> next;
    std::vector<bool> pure;
    bool split = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      Run& run = runs[r];
      bool ok = oks[r];
      bool blamed = takes[r] || loses[r] || !blamed_can_split;
      if (ok || run.end - run.begin == 1 || !blamed) {
        next.push_back(run);
        pure.push_back(ok);
        continue;
      }
      split = true;
      // Pieces that agree on the character after the common prefix (before
      // the common suffix); when all agree (a wildcard stopped it), one area
      // each.
      SetMask(tags, wishes, run);
      std::size_t at = run.prefix.size();
      auto char_at = [&](std::size_t w) {
        std::string_view tag = tags[wishes[w].area];
        if (at >= tag.size()) return -1;
        char c = run.suffix ? tag[tag.size() - 1 - at] : tag[at];
        return static_cast<int>(static_cast<unsigned char>(c));
      };
      bool all_agree = true;
      for (std::size_t w = run.begin + 1; w < run.end; ++w)
        all_agree &= char_at(w) == char_at(run.begin);
      std::size_t start = run.begin;
      for (std::size_t w = run.begin + 1; w <= run.end; ++w) {
        if (w < run.end && !all_agree && char_at(w) == char_at(start)) continue;
        Run piece{start, w, {}, false, false, {}, false, false};
        SetMask(tags, wishes, piece);
        next.push_back(piece);
        pure.push_back(false);
        start = w;
      }
    }
    runs = std::move(next);
    if (!split) return pure;
  }
}

// A name that the areas at the end can start from: none of theirs steps into
// a wished name.
std::string RestName(std::span<const OrderWish> wishes, const std::vector<Run>& runs,
                     std::size_t rest_count) {
  std::unordered_set<std::string> prefixes;  // of the wished names that end in digits
  for (const Run& run : runs) {
    for (std::size_t w = run.begin; w < run.end; ++w) {
      std::string upper = Upper(wishes[w].name);
      std::size_t cut = upper.size();
      while (cut > 0 && upper[cut - 1] >= '0' && upper[cut - 1] <= '9') --cut;
      if (cut < upper.size()) prefixes.insert(upper.substr(0, cut));
    }
  }
  std::size_t digits = std::to_string(rest_count).size();
  for (const char* base : {"NEW", "N", "X", "Z"}) {
    for (char letter = '@'; letter <= 'Z'; ++letter) {
      std::string candidate = base;
      if (letter != '@') candidate += letter;
      if (candidate.size() + digits > kAreaNameMax) continue;
      if (!prefixes.contains(candidate)) return candidate + "1";
    }
  }
  return "NEW1";
}

}  // namespace

bool TagFitsOrderLine(std::string_view tag) {
  if (tag.empty() || tag.front() == '@' || tag.front() == ';') return false;
  for (char c : tag) {
    if (IsBlank(c) || IsWild(c) || c == '\r' || c == '\0') return false;
  }
  return true;
}

bool NameFitsOrderLine(std::string_view name) {
  if (name.empty() || name.size() > kAreaNameMax || name.front() == '\x03') return false;
  for (char c : name) {
    if (IsBlank(c) || c == '\r' || c == '\0') return false;
  }
  return Successor(std::string(name)).has_value();
}

OrderPlan PlanOrderList(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                        std::size_t capacity) {
  std::vector<Run> runs = FirstRuns(tags, wishes);
  std::size_t wished_count = wishes.size();
  for (std::size_t round = 0;; ++round) {
    bool closing_line = wished_count < tags.size();
    std::vector<bool> pure = Purify(tags, wishes, runs, closing_line);
    OrderPlan plan;
    plan.fates.assign(wishes.size(), WishFate::kNoRoom);
    std::string expected = "1";
    bool before_pure = true;
    std::vector<std::size_t> line_bytes;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Run& run = runs[r];
      std::string line = LineOf(run);
      const std::string& first = wishes[run.begin].name;
      if (!before_pure || first != expected) line += " " + first;
      plan.lines.push_back(line);
      line_bytes.push_back(line.size() + 1);
      // Names that do not step on from the one before: a name-only line of
      // the area's own tag names it, which no other line matches as well.
      for (std::size_t w = run.begin + 1; w < run.end; ++w) {
        if (Successor(wishes[w - 1].name) == wishes[w].name) continue;
        std::string& name_line = plan.lines.emplace_back("@");
        name_line.append(tags[wishes[w].area]).append(" ").append(wishes[w].name);
        line_bytes.back() += plan.lines.back().size() + 1;
      }
      plan.bytes += line_bytes.back();
      for (std::size_t w = run.begin; w < run.end; ++w) {
        plan.fates[w] = pure[r] ? WishFate::kKept : WishFate::kTangled;
      }
      expected = Successor(wishes[run.end - 1].name).value_or("");
      before_pure = pure[r];
    }
    if (closing_line) {
      plan.rest_name = RestName(wishes, runs, tags.size() - wished_count);
      plan.lines.push_back("* " + plan.rest_name);
      plan.bytes += plan.lines.back().size() + 1;
    }
    if (plan.bytes <= capacity) return plan;
    // Keeps the lines that fit with room for the closing line; the areas of
    // the others follow the rest.
    std::size_t room = capacity - std::min(capacity, std::size_t{3} + kAreaNameMax);
    std::size_t used = 0, keep = 0;
    while (keep < runs.size() && used + line_bytes[keep] <= room) used += line_bytes[keep++];
    // Each round gives up at least one line, and half of them when the
    // first rounds do not make the lines fit.
    if (keep == runs.size()) keep = runs.size() - 1;
    if (round >= 3) keep = std::min(keep, runs.size() / 2);
    runs.resize(keep);
    wished_count = 0;
    for (const Run& run : runs) wished_count += run.end - run.begin;
    // Wishes whose runs were given up stay in `wishes` but no run names them.
  }
}

}  // namespace vostel
