#include "learn/group_forms.h"

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_map>

#include "base/keyword.h"
#include "fastecho/area_reader.h"
#include "learn/line_tokens.h"
#include "rt/parallel.h"

namespace vostel {
namespace {

// Whether a template or tail section can hold the line as it stands.
bool FitsSection(std::string_view line) {
  if (line.size() > kSetupLineMax) return false;
  if (line.find_first_of(std::string_view("\x1a\n\0", 3)) != std::string_view::npos) return false;
  return !EqualsIgnoringCase(FirstWord(line), "#end");
}

// An id run as a hash key: equal runs are equal lines.
struct IdsHash {
  std::size_t operator()(TemplateLineIds ids) const {
    std::size_t h = ids.size();
    for (TemplateLineId id : ids) h = (h ^ id) * 0x100000001b3ULL;
    return h;
  }
};
struct IdsEqual {
  bool operator()(TemplateLineIds a, TemplateLineIds b) const {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};
template <typename V>
using IdsMap = std::unordered_map<TemplateLineIds, V, IdsHash, IdsEqual>;

using Ids = std::vector<TemplateLineId>;

// The entries an exception needs to turn template `a` into block `b`, as
// learning writes them: the block's first lines that the template gives in
// order are kept; the template's other lines are deleted and the block's
// other lines added, a deletion and an addition at one key in one entry. No
// key deletes an empty line alone: where one goes, every line goes and
// every line of the block is added.
std::size_t ExceptionCost(TemplateLineIds a, TemplateLineIds b, const TemplateLinePool& pool) {
  std::size_t kept = 0;
  bool empty_goes = false;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (kept < b.size() && a[j] == b[kept]) {
      ++kept;
    } else {
      empty_goes = empty_goes || pool[a[j]].empty();
    }
  }
  if (empty_goes) return b.size() + 1;
  return std::max(a.size() - kept, b.size() - kept);
}

// A distinct form of a group's blocks: how many blocks have it, the first
// that does, and its lines.
struct Form {
  std::size_t count, first;
  TemplateLineIds ids;
};

// The distinct forms of the texts, the most frequent first.
std::vector<Form> FormsOf(const std::vector<TemplateLineIds>& texts) {
  IdsMap<std::size_t> form_of;  // lines -> index
  std::vector<Form> forms;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    auto [it, added] = form_of.try_emplace(texts[t], forms.size());
    if (!added) {
      ++forms[it->second].count;
      continue;
    }
    forms.push_back(Form{1, t, texts[t]});
  }
  std::sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) {
    return a.count != b.count ? a.count > b.count : a.first < b.first;
  });
  return forms;
}

// Whether a template line writes an empty line or a comment (";", or "%"
// written "%%"), which the compiler passes over.
bool IsCommentOrEmpty(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return true;
  return line[at] == ';' || line.substr(at, 2) == "%%";
}

// The template of the texts: of the most frequent forms, the one that the
// fewest exception entries turn into all of them, without the comments and
// empty lines that fewer than most texts keep (give in order as their first
// lines): a comment run that few blocks hold is theirs to add.
Ids TemplateOf(const std::vector<TemplateLineIds>& texts, const TemplateLinePool& pool) {
  std::vector<Form> all = FormsOf(texts);
  constexpr std::size_t kCandidates = 8;
  std::size_t best = 0;
  std::size_t best_cost = static_cast<std::size_t>(-1);
  for (std::size_t k = 0; k < all.size() && k < kCandidates; ++k) {
    std::size_t cost = 0;
    for (const Form& other : all) cost += other.count * ExceptionCost(all[k].ids, other.ids, pool);
    if (cost < best_cost) {
      best_cost = cost;
      best = k;
    }
  }
  TemplateLineIds chosen = all[best].ids;
  std::vector<std::size_t> keeping(chosen.size(), 0);
  for (const Form& other : all) {
    std::size_t kept = 0;
    for (std::size_t j = 0; j < chosen.size() && kept < other.ids.size(); ++j) {
      if (chosen[j] != other.ids[kept]) continue;
      ++kept;
      keeping[j] += other.count;
    }
  }
  Ids lines;
  for (std::size_t j = 0; j < chosen.size(); ++j) {
    if (keeping[j] * 2 > texts.size() || !IsCommentOrEmpty(pool[chosen[j]])) {
      lines.push_back(chosen[j]);
    }
  }
  return lines;
}

// Where a block's own last lines begin: at its last End line; its end when
// it has none.
std::size_t OwnTailStart(TemplateLineIds lines, const TemplateLinePool& pool) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (EqualsIgnoringCase(FirstWord(pool[lines[i]]), "End")) return i;
  }
  return lines.size();
}

bool EndsWith(TemplateLineIds lines, TemplateLineIds tail) {
  return lines.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(),
                    lines.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// The group's tail: of the blocks' own last lines (from their last End
// line on), those that most blocks end with alike; fewer lines when fewer
// than half the blocks end so.
Ids TailOf(const std::vector<TemplateLineIds>& sources, const TemplateLinePool& pool) {
  IdsMap<std::pair<std::size_t, std::size_t>> counts;  // count, first
  std::size_t best = 0, best_count = 0;
  for (std::size_t b = 0; b < sources.size(); ++b) {
    TemplateLineIds own = sources[b].subspan(OwnTailStart(sources[b], pool));
    auto& [count, first] = counts.try_emplace(own, 0, b).first->second;
    if (++count > best_count || (count == best_count && first < best)) {
      best_count = count;
      best = first;
    }
  }
  TemplateLineIds tail = sources[best].subspan(OwnTailStart(sources[best], pool));
  for (; !tail.empty(); tail = tail.subspan(1)) {
    std::size_t sharing = 0;
    for (TemplateLineIds other : sources) sharing += EndsWith(other, tail);
    if (sharing * 2 >= sources.size()) break;
  }
  return Ids(tail.begin(), tail.end());
}

// A block's lines before the tail: without the tail where it ends so, else
// without its own last lines when the tail begins with an End line, as its
// own do.
TemplateLineIds HeadOf(TemplateLineIds lines, const Ids& tail, const TemplateLinePool& pool) {
  if (tail.empty()) return lines;
  if (EndsWith(lines, tail)) return lines.first(lines.size() - tail.size());
  if (!EqualsIgnoringCase(FirstWord(pool[tail.front()]), "End")) return lines;
  return lines.first(OwnTailStart(lines, pool));
}

// The lines a section can hold: lines it cannot hold are left to the
// exceptions, and a text that passes the slot's bytes loses its last lines.
Ids Section(const Ids& lines, const TemplateLinePool& pool) {
  Ids kept;
  std::size_t bytes = 0;
  for (TemplateLineId id : lines) {
    std::string_view line = pool[id];
    if (!FitsSection(line) || bytes + line.size() + 1 > kSlotCapacity) continue;
    bytes += line.size() + 1;
    kept.push_back(id);
  }
  return kept;
}

std::vector<std::string> Texts(const Ids& ids, const TemplateLinePool& pool) {
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (TemplateLineId id : ids) texts.emplace_back(pool[id]);
  return texts;
}

// Makes the template lines of one block after another. The lines made for
// the block before are kept with the values they were made from: a line at
// the same place (counted from the start or from the end) has the same
// template line where the values it was made from are alike. Most blocks of
// a group hold most of their lines alike.
class BlockLineMaker {
 public:
  // Interns the template lines of a block's lines into `pool`, their ids
  // into `ids`.
  void Make(const LineTexts& lines, AreaValues values, TemplateLinePool& pool,
            TemplateLineId* ids) {
    now_.clear();
    for (std::string_view line : lines) {
      const std::size_t from_end = lines.size() - now_.size();  // 1 for the last
      const Made* made = MadeBefore(now_.size(), line, values);
      if (!made && from_end <= before_.size()) {
        made = MadeBefore(before_.size() - from_end, line, values);
      }
      if (made) {
        now_.push_back(*made);
      } else {
        const ValueUses uses = TemplateLineInto(line, values, text_);
        now_.push_back(Made{line, uses, pool.Intern(text_)});
      }
      *ids++ = now_.back().id;
    }
    std::swap(before_, now_);
    before_values_ = std::move(values);
  }

 private:
  struct Made {
    std::string_view line;
    ValueUses uses;
    TemplateLineId id;
  };
  // The line made at `at` in the block before, when it is `line` and was
  // made from values alike in `values`.
  const Made* MadeBefore(std::size_t at, std::string_view line, const AreaValues& values) const {
    if (at >= before_.size() || before_[at].line != line) return nullptr;
    return SameValues(before_[at].uses, before_values_, values) ? &before_[at] : nullptr;
  }

  std::vector<Made> before_, now_;
  AreaValues before_values_;
  std::string text_;  // a line as a template line, in room kept from line to line
};

// The lines of the commons as template lines, `lines` in all, into the
// state's pool and template_ids. Each chunk of blocks puts its lines in a
// pool of its own; the chunks' pools are merged in block order, so that the
// ids are the same however many workers made them.
void TemplateLinesOf(LearnState& state, const std::vector<std::size_t>& commons,
                     std::size_t lines) {
  constexpr std::size_t kBlocksPerChunk = 512;
  struct Chunk {
    std::size_t end;
    TemplateLinePool pool;
  };
  std::vector<std::unique_ptr<Chunk>> chunks(commons.size());  // at the chunk's first block
  state.template_ids.assign(lines, 0);
  ParallelFor(
      commons.size(), kBlocksPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        auto chunk = std::make_unique<Chunk>(Chunk{end, {}});
        BlockLineMaker maker;
        for (std::size_t i = begin; i < end; ++i) {
          const CommonBlock& common = state.commons[commons[i]];
          const AreaRec& area = state.AreaOf(common);
          const LearnedGroup& group = state.groups[area.group];
          const SourceBlock& block = state.BlockOf(common);
          AreaValues values = ValuesOf(area, common.named_by_tag ? "" : block.name, group.access);
          if (!group.areatype_ok) values.areatype = {};
          maker.Make(state.source.LinesOf(block), std::move(values), chunk->pool,
                     state.template_ids.data() + common.source_at);
        }
        chunks[begin] = std::move(chunk);
      });
  for (std::size_t begin = 0; begin < commons.size();) {
    std::unique_ptr<Chunk> chunk = std::move(chunks[begin]);
    std::vector<TemplateLineId> ids = state.template_pool.Merge(chunk->pool);
    for (; begin < chunk->end; ++begin) {
      for (TemplateLineId& id : state.SourceIdsOf(state.commons[commons[begin]])) id = ids[id];
    }
  }
}

}  // namespace

void GatherGroups(LearnState& state) {
  const AreaList& records = state.records;
  GroupMask included = 0;
  for (const CommonBlock& c : state.commons) {
    if (!state.HasTrouble(c)) included |= GroupMask{1} << records[c.record].group;
  }
  std::vector<std::size_t> kept_of(records.size(), kNoIndex);
  for (std::size_t r : KeptAreaIndexes(records, included)) {
    kept_of[r] = state.kept_tags.size();
    state.kept_tags.push_back(records[r].tag);
    if (records[r].type > AT_MATRIX_LAST) state.groups[records[r].group].areatype_ok = false;
  }
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    CommonBlock& common = state.commons[c];
    std::size_t kept = kept_of[common.record];
    common.kept = kept == kNoIndex ? kNoIndex32 : static_cast<std::uint32_t>(kept);
    if (kept != kNoIndex) state.groups[records[common.record].group].commons.push_back(c);
  }
}

void LearnLevels(LearnState& state) {
  for (std::string& level : state.access) level = "sysop";
  for (unsigned g = 0; g < kGroupCount; ++g) {
    std::unordered_map<std::string_view, std::size_t> votes;
    std::string_view best;
    std::size_t best_votes = 0;
    for (std::size_t c : state.groups[g].commons) {
      for (std::string_view line : state.LinesOf(state.commons[c])) {
        std::optional<std::string_view> word = AcsWord(line);
        if (!word || word->size() > kAccessLevelMax) continue;
        std::size_t n = ++votes[*word];
        if (n > best_votes) {
          best_votes = n;
          best = *word;
        }
      }
    }
    if (best_votes == 0) continue;
    state.groups[g].access = std::string(best);
    state.access[g] = state.groups[g].access;
  }
}

void LearnForms(LearnState& state) {
  // Blocks named by their tags, where most of the group's are, write the
  // name as %tag%.
  std::vector<std::size_t> grouped;  // the commons of the groups, group by group
  std::size_t lines = 0;
  for (LearnedGroup& group : state.groups) {
    std::size_t by_tag = 0;
    for (std::size_t c : group.commons) {
      by_tag += state.BlockOf(state.commons[c]).name == state.AreaOf(state.commons[c]).tag;
    }
    group.named_by_tag = by_tag * 2 > group.commons.size();
    for (std::size_t c : group.commons) {
      CommonBlock& common = state.commons[c];
      common.named_by_tag =
          group.named_by_tag && state.BlockOf(common).name == state.AreaOf(common).tag;
      common.source_at = static_cast<std::uint32_t>(lines);
      lines += state.BlockOf(common).line_count;
      grouped.push_back(c);
    }
  }
  TemplateLinesOf(state, grouped, lines);
  TemplateLinePool& pool = state.template_pool;
  for (LearnedGroup& group : state.groups) {
    if (group.commons.empty()) continue;
    std::vector<TemplateLineIds> sources;
    sources.reserve(group.commons.size());
    for (std::size_t c : group.commons) sources.push_back(state.SourceOf(state.commons[c]));
    Ids tail = TailOf(sources, pool);
    std::vector<TemplateLineIds> heads;
    heads.reserve(sources.size());
    for (TemplateLineIds source : sources) heads.push_back(HeadOf(source, tail, pool));
    group.template_ids = Section(TemplateOf(heads, pool), pool);
    group.tail_ids = Section(tail, pool);
    group.template_lines = Texts(group.template_ids, pool);
    group.tail_lines = Texts(group.tail_ids, pool);
  }
}

}  // namespace vostel
