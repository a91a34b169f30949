#include "learn/group_forms.h"

#include <algorithm>
#include <unordered_map>

#include "base/keyword.h"
#include "fastecho/area_reader.h"
#include "learn/line_tokens.h"

namespace vostel {
namespace {

// Whether a template or tail section can hold the line as it stands.
bool FitsSection(std::string_view line) {
  if (line.size() > kSetupLineLimit) return false;
  if (line.find_first_of(std::string_view("\x1a\n\0", 3)) != std::string_view::npos) return false;
  return !EqualsIgnoringCase(FirstWord(line), "#end");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    joined += '\n';
  }
  return joined;
}

// The length of the longest common run of `a` and `b` in order.
std::size_t CommonRun(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                      std::vector<std::size_t>& row, std::vector<std::size_t>& previous) {
  previous.assign(b.size() + 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    row.assign(b.size() + 1, 0);
    for (std::size_t j = 0; j < b.size(); ++j) {
      row[j + 1] = a[i] == b[j] ? previous[j] + 1 : std::max(previous[j + 1], row[j]);
    }
    std::swap(row, previous);
  }
  return previous[b.size()];
}

// A distinct form of a group's blocks: how many blocks have it, the first
// that does, and its lines as ids.
struct Form {
  std::size_t count, first;
  std::vector<std::size_t> ids;
};

// The forms of the group's blocks, the most frequent first.
std::vector<Form> FormsOf(const LearnedGroup& group, const std::vector<CommonBlock>& commons) {
  std::unordered_map<std::string, std::size_t> form_of;  // joined lines -> index
  std::unordered_map<std::string_view, std::size_t> line_ids;
  std::vector<Form> forms;
  for (std::size_t c : group.commons) {
    auto [it, added] = form_of.try_emplace(Joined(commons[c].source), forms.size());
    if (!added) {
      ++forms[it->second].count;
      continue;
    }
    Form form{1, c, {}};
    for (const std::string& line : commons[c].source) {
      form.ids.push_back(line_ids.try_emplace(line, line_ids.size()).first->second);
    }
    forms.push_back(std::move(form));
  }
  std::sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) {
    return a.count != b.count ? a.count > b.count : a.first < b.first;
  });
  return forms;
}

// The form of a group's blocks that the fewest lines differ from, over all
// its blocks: among the most frequent forms, the one whose lines most blocks
// share (counted by the longest common run of lines in order), a line to add
// weighing more than one to delete. The common block that has it.
std::size_t ClosestForm(const LearnedGroup& group, const std::vector<CommonBlock>& commons) {
  std::vector<Form> all = FormsOf(group, commons);
  constexpr std::size_t kCandidates = 8;
  std::size_t best = 0;
  std::size_t best_cost = static_cast<std::size_t>(-1);
  std::vector<std::size_t> row, previous;
  for (std::size_t k = 0; k < all.size() && k < kCandidates; ++k) {
    const std::vector<std::size_t>& a = all[k].ids;
    std::size_t cost = 0;
    for (const Form& other : all) {
      // A line the block lacks is one deletion; a line the template lacks is
      // an addition, which also moves the lines after it: it costs more.
      std::size_t common = CommonRun(a, other.ids, row, previous);
      cost += other.count * ((a.size() - common) + 3 * (other.ids.size() - common));
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = k;
    }
  }
  return all[best].first;
}

// How many last lines of `lines` are the tail: from the last End line on,
// when at least half the blocks end so; fewer lines when fewer do.
std::size_t TailLength(const std::vector<std::string>& lines, const LearnedGroup& group,
                       const std::vector<CommonBlock>& commons) {
  std::size_t from = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (EqualsIgnoringCase(FirstWord(lines[i]), "End")) {
      from = i;
      break;
    }
  }
  std::size_t tail = lines.size() - from;
  for (; tail > 0; --tail) {
    std::size_t sharing = 0;
    for (std::size_t c : group.commons) {
      const std::vector<std::string>& other = commons[c].source;
      sharing += other.size() >= tail &&
                 std::equal(lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end(),
                            other.end() - static_cast<std::ptrdiff_t>(tail));
    }
    if (sharing * 2 >= group.commons.size()) break;
  }
  return tail;
}

// The lines a section can hold: lines it cannot hold are left to the
// exceptions, and a text that passes the slot's bytes loses its last lines.
std::vector<std::string> Section(std::vector<std::string>::const_iterator begin,
                                 std::vector<std::string>::const_iterator end) {
  std::vector<std::string> kept;
  std::size_t bytes = 0;
  for (auto it = begin; it != end; ++it) {
    if (!FitsSection(*it) || bytes + it->size() + 1 > kSlotCapacity) continue;
    bytes += it->size() + 1;
    kept.push_back(*it);
  }
  return kept;
}

}  // namespace

void GatherGroups(LearnState& state) {
  const AreaList& records = state.records;
  GroupMask included = 0;
  for (const CommonBlock& c : state.commons) {
    if (!c.trouble) included |= GroupMask{1} << records[c.record].group;
  }
  std::vector<std::size_t> kept_of(records.size(), kNoIndex);
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (FateOf(records[r], included) != AreaFate::kKept) continue;
    kept_of[r] = state.kept_tags.size();
    state.kept_tags.push_back(records[r].tag);
    if (records[r].type > AT_MATRIX_LAST) state.groups[records[r].group].areatype_ok = false;
  }
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    CommonBlock& common = state.commons[c];
    common.kept = kept_of[common.record];
    if (common.kept != kNoIndex) state.groups[records[common.record].group].commons.push_back(c);
  }
}

void LearnLevels(LearnState& state) {
  for (std::string& level : state.access) level = "sysop";
  for (unsigned g = 0; g < kGroupCount; ++g) {
    std::unordered_map<std::string_view, std::size_t> votes;
    std::string_view best;
    std::size_t best_votes = 0;
    for (std::size_t c : state.groups[g].commons) {
      for (std::string_view line : state.BlockOf(state.commons[c]).lines) {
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
  for (LearnedGroup& group : state.groups) {
    if (group.commons.empty()) continue;
    for (std::size_t c : group.commons) {
      CommonBlock& common = state.commons[c];
      const SourceBlock& block = state.BlockOf(common);
      AreaValues values = ValuesOf(state.AreaOf(common), block.name, group.access);
      if (!group.areatype_ok) values.areatype = {};
      for (std::string_view line : block.lines) {
        common.source.push_back(TemplateLineFor(line, values));
      }
    }
    const std::vector<std::string>& lines = state.commons[ClosestForm(group, state.commons)].source;
    std::size_t tail = TailLength(lines, group, state.commons);
    auto tail_begin = lines.end() - static_cast<std::ptrdiff_t>(tail);
    group.template_lines = Section(lines.begin(), tail_begin);
    group.tail_lines = Section(tail_begin, lines.end());
  }
}

}  // namespace vostel
