#include "learn/area_exceptions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "learn/exception_learner.h"
#include "learn/mask_key_index.h"
#include "rt/flat_map.h"
#include "rt/format.h"
#include "rt/parallel.h"
#include "setup/exception_list.h"
#include "template/template_expand.h"
#include "writer/exceptions.h"

namespace vostel {
namespace {

// The entries that turn an area's group's template and tail into its block
// (none when nothing differs), or why no exception line can hold them.
std::variant<std::string, std::vector<std::string>> EntriesOf(const LearnState& state,
                                                              const ExceptionForms& forms,
                                                              const CommonBlock& common,
                                                              ExceptionLearner& learner) {
  const AreaRec& area = state.AreaOf(common);
  const LearnedGroup& group = state.groups[area.group];
  // A block whose lines as template lines are the template's and the
  // tail's is what they write: nothing differs.
  TemplateLineIds source = state.SourceOf(common);
  if (source.size() == group.template_ids.size() + group.tail_ids.size() &&
      std::equal(group.template_ids.begin(), group.template_ids.end(), source.begin()) &&
      std::equal(group.tail_ids.begin(), group.tail_ids.end(),
                 source.begin() + static_cast<std::ptrdiff_t>(group.template_ids.size()))) {
    return std::vector<std::string>();
  }
  std::vector<std::string_view> sources;
  sources.reserve(source.size());
  for (TemplateLineId id : source) sources.push_back(state.template_pool[id]);
  const std::string name = state.NameOf(common);
  ExpandContext context{area, state.access, name};
  const LineTexts texts = state.LinesOf(common);
  std::vector<std::string_view> block;
  block.reserve(texts.size());
  for (std::string_view line : texts) block.push_back(line);
  LearnedException learned = learner.Learn(forms, block, sources, context);
  if (learned.failure) return *learned.failure;
  if (learned.entries.empty()) return std::vector<std::string>();
  if (!FitsExceptionMask(area.tag)) {
    return FormatToBuffer(
        "its lines differ from its group's, and its tag \"%s\" "
        "cannot stand as an exception line's mask",
        area.tag);
  }
  if (!EntriesFitExceptionLines(learned.entries)) {
    return std::string(
        "its lines differ from its group's by more than an exception block holds "
        "(4096 bytes, lines of 1021 characters)");
  }
  return std::move(learned.entries);
}

constexpr int kNoException = -1;   // the area is to have none
constexpr int kAnyException = -2;  // its block is not reproduced anyway: nothing goes on it

// Of the masks of the tags, those that match no area that is to have no
// exception, for the exception most of the areas they match want (at least
// two); per area that wants it the mask that matches most, in the order of
// the areas. An area that a chosen mask gives another exception keeps its
// own line under its tag, which the writer prefers to any mask.
std::vector<std::pair<std::string, int>> SharedMasks(std::span<const std::string_view> tags,
                                                     const std::vector<int>& wanted,
                                                     std::vector<bool>& covered) {
  struct Stat {
    bool barred = false;  // it matches an area that is to have none
    int best = kNoException;
    std::uint32_t best_count = 0;
  };
  const SharedTagMasks shared = MasksOfSeveralTags(tags);
  std::vector<Stat> stats(shared.index.size());  // one per distinct mask, by its index
  // Only masks of several areas are held, each counted by the exception
  // its areas want.
  FlatMap<std::uint32_t> wanting;  // areas by mask and exception: stat << 32 | id
  for (std::size_t k = 0; k < tags.size(); ++k) {
    for (std::uint32_t m : shared.MasksOf(k)) {
      Stat& stat = stats[m];
      if (wanted[k] < 0) {
        stat.barred = true;
        continue;
      }
      std::uint32_t n = ++wanting[std::uint64_t{m} << 32 | static_cast<std::uint32_t>(wanted[k])];
      if (n > stat.best_count) {
        stat.best_count = n;
        stat.best = wanted[k];
      }
    }
  }
  std::vector<std::pair<std::string, int>> chosen;
  std::vector<bool> is_chosen(stats.size(), false);
  for (std::size_t k = 0; k < tags.size(); ++k) {
    if (wanted[k] < 0) continue;
    std::optional<std::uint32_t> best;
    std::size_t best_count = 1;
    for (std::uint32_t m : shared.MasksOf(k)) {
      const Stat& stat = stats[m];
      if (!stat.barred && stat.best == wanted[k] && stat.best_count > best_count) {
        best = m;
        best_count = stat.best_count;
      }
    }
    if (!best) continue;
    covered[k] = true;
    if (!is_chosen[*best]) {
      is_chosen[*best] = true;
      chosen.emplace_back(shared.index[*best].Mask(), wanted[k]);
    }
  }
  return chosen;
}

// The areas to which the writer, given the masks and the lines under the
// tags of the areas not covered, gives another exception than they want;
// none when it gives each its own.
std::vector<std::size_t> WriterDisagrees(std::span<const std::string_view> tags,
                                         const std::vector<int>& wanted,
                                         const std::vector<bool>& covered,
                                         const std::vector<std::pair<std::string, int>>& masks) {
  // The selector is all that is asked: the blocks, masks without entries,
  // are let go once it is made.
  std::vector<int> id_of;
  std::size_t own = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) own += wanted[k] >= 0 && !covered[k];
  id_of.reserve(masks.size() + own);
  const ExceptionSelector selector = [&] {
    ExceptionList blocks;
    for (const auto& [mask, id] : masks) {
      blocks.AddBlock(mask);
      id_of.push_back(id);
    }
    for (std::size_t k = 0; k < tags.size(); ++k) {
      if (wanted[k] < 0 || covered[k]) continue;
      blocks.AddBlock(tags[k]);
      id_of.push_back(wanted[k]);
    }
    return ExceptionSelector(blocks);
  }();
  // Each area's choice depends on its tag alone: worked out in parallel,
  // each worker with a matcher of its own (the first made here).
  constexpr std::size_t kTagsPerChunk = 256;
  std::vector<std::optional<MaskSet::Matcher>> matchers(WorkerCount());
  matchers[0].emplace(selector.MakeMatcher());
  std::vector<char> differs(tags.size(), 0);
  ParallelFor(
      tags.size(), kTagsPerChunk, [&](std::size_t worker, std::size_t begin, std::size_t end) {
        if (!matchers[worker]) matchers[worker].emplace(selector.MakeMatcher());
        for (std::size_t k = begin; k < end; ++k) {
          if (wanted[k] == kAnyException) continue;
          std::optional<std::size_t> block = selector.SelectIndex(tags[k], *matchers[worker]);
          differs[k] = (block ? id_of[*block] : kNoException) != wanted[k];
        }
      });
  std::vector<std::size_t> wrong;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    if (differs[k]) wrong.push_back(k);
  }
  return wrong;
}

using Found = std::variant<std::string, std::vector<std::string>>;  // trouble or entries

// The distinct entries of the areas, each held once, by the order in which
// they are first found.
class Kinds {
 public:
  Kinds() = default;
  Kinds(const Kinds&) = delete;  // its set's hash and equality point at its entries
  Kinds& operator=(const Kinds&) = delete;
  int Id(std::vector<std::string>&& entries) {
    kinds_.push_back(std::move(entries));
    auto [it, added] = ids_.insert(static_cast<int>(kinds_.size() - 1));
    if (!added) kinds_.pop_back();
    return *it;
  }
  const std::vector<std::string>& operator[](int id) const { return kinds_[id]; }
  std::size_t size() const { return kinds_.size(); }

 private:
  struct Hash {
    const std::vector<std::vector<std::string>>* kinds;
    std::size_t operator()(int id) const {
      std::size_t h = 0;
      for (const std::string& entry : (*kinds)[id]) {
        h = (h ^ std::hash<std::string>()(entry)) * 0x100000001b3ULL;
      }
      return h;
    }
  };
  struct Equal {
    const std::vector<std::vector<std::string>>* kinds;
    bool operator()(int a, int b) const { return (*kinds)[a] == (*kinds)[b]; }
  };
  std::vector<std::vector<std::string>> kinds_;
  std::unordered_set<int, Hash, Equal> ids_{0, Hash{&kinds_}, Equal{&kinds_}};
};

// Each area's exception among `kinds` (kNoException where nothing differs,
// kAnyException where its block is not reproduced anyway): each named area's
// entries, or why it can have none, found a window of areas at a time, in
// parallel, and taken in the areas' order.
std::vector<int> WantedExceptions(LearnState& state, Kinds& kinds) {
  constexpr std::size_t kWindow = 8192;
  constexpr std::size_t kAreasPerChunk = 64;
  std::vector<int> wanted(state.kept_tags.size(), kNoException);
  for (const CommonBlock& common : state.commons) {
    if (common.kept != kNoIndex32 && state.HasTrouble(common)) wanted[common.kept] = kAnyException;
  }
  std::vector<std::optional<ExceptionForms>> forms(kGroupCount);
  for (std::size_t c : state.named) {
    unsigned g = state.AreaOf(state.commons[c]).group;
    if (!forms[g]) forms[g].emplace(state.groups[g].template_lines, state.groups[g].tail_lines);
  }
  std::vector<std::optional<Found>> found;
  for (std::size_t at = 0; at < state.named.size(); at += kWindow) {
    std::span<const std::size_t> named =
        std::span<const std::size_t>(state.named)
            .subspan(at, std::min(kWindow, state.named.size() - at));
    found.assign(named.size(), std::nullopt);
    ParallelFor(named.size(), kAreasPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
      ExceptionLearner learner;
      for (std::size_t i = begin; i < end; ++i) {
        const CommonBlock& common = state.commons[named[i]];
        if (state.HasTrouble(common)) continue;
        found[i] = EntriesOf(state, *forms[state.AreaOf(common).group], common, learner);
      }
    });
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (!found[i]) continue;
      CommonBlock& common = state.commons[named[i]];
      if (std::string* trouble = std::get_if<std::string>(&*found[i])) {
        state.SetTrouble(common, std::move(*trouble));
        wanted[common.kept] = kAnyException;
        continue;
      }
      std::vector<std::string>& entries = std::get<std::vector<std::string>>(*found[i]);
      if (!entries.empty()) wanted[common.kept] = kinds.Id(std::move(entries));
    }
  }
  return wanted;
}

// Masks for areas of one exception where the writer agrees, the areas they
// cover marked in `covered`; none where that does not work out.
std::vector<std::pair<std::string, int>> AgreedMasks(const LearnState& state,
                                                     const std::vector<int>& wanted,
                                                     std::size_t kind_count,
                                                     std::vector<bool>& covered) {
  covered.assign(wanted.size(), false);
  std::vector<std::pair<std::string, int>> masks;
  std::size_t with_exception = 0;
  for (int id : wanted) with_exception += id >= 0;
  if (kind_count < with_exception) masks = SharedMasks(state.kept_tags, wanted, covered);
  if (!masks.empty()) {
    // An area the writer gives another exception keeps a line under its
    // tag; where that is not enough, no masks.
    for (std::size_t k : WriterDisagrees(state.kept_tags, wanted, covered, masks)) {
      covered[k] = false;
    }
    if (!WriterDisagrees(state.kept_tags, wanted, covered, masks).empty()) {
      masks.clear();
      covered.assign(wanted.size(), false);
    }
  }
  return masks;
}

}  // namespace

void LearnExceptions(LearnState& state) {
  Kinds kinds;
  std::vector<int> wanted = WantedExceptions(state, kinds);
  // Areas of one exception under a mask where the writer agrees; the rest
  // under their tags.
  std::vector<bool> covered;
  std::vector<std::pair<std::string, int>> masks =
      AgreedMasks(state, wanted, kinds.size(), covered);
  for (const auto& [mask, id] : masks) {
    std::optional<std::vector<std::string>> lines = ExceptionLines(mask, kinds[id]);
    state.exception_lines.insert(state.exception_lines.end(), lines->begin(), lines->end());
  }
  for (std::size_t c : state.named) {
    CommonBlock& common = state.commons[c];
    if (state.HasTrouble(common) || wanted[common.kept] < 0 || covered[common.kept]) continue;
    std::optional<std::vector<std::string>> lines =
        ExceptionLines(state.AreaOf(common).tag, kinds[wanted[common.kept]]);
    state.exception_lines.insert(state.exception_lines.end(), lines->begin(), lines->end());
  }
}

}  // namespace vostel
