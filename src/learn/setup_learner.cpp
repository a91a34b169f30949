#include "learn/setup_learner.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/fatal.h"
#include "base/group_id.h"
#include "base/limits.h"
#include "learn/area_exceptions.h"
#include "learn/block_match.h"
#include "learn/group_forms.h"
#include "learn/learn_state.h"
#include "learn/learned_text.h"
#include "learn/order_plan.h"
#include "learn/setup_run.h"
#include "learn/setup_text.h"
#include "rt/format.h"
#include "writer/area_name.h"

namespace vostel {
namespace {

// A block's lines as vostel wrote them, CR LF parted.
std::vector<std::string_view> OutputLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(std::min(bytes.size(), end + 2));
  }
  return lines;
}

// Why a name cannot be wished, or none.
std::optional<std::string> NameTrouble(std::string_view name) {
  if (name.empty()) return std::string("its MsgArea line has no name");
  if (name.size() > kAreaNameMax) {
    return FormatToBuffer("its name \"%s\" has more than 9 characters, the most that vostel gives",
                          name);
  }
  if (!NameFitsOrderLine(name)) {
    return FormatToBuffer(
        "vostel cannot step on from its name \"%s\" (the next name would have more than 9 "
        "characters), and stops after the area that bears it",
        name);
  }
  return std::nullopt;
}

// A prefix of names that no name in `names` (upper case) begins with.
std::string UnusedNamePrefix(const std::unordered_map<std::string, std::size_t>& names) {
  for (char letter = 'T'; letter != 'S'; letter = letter == 'Z' ? 'A' : letter + 1) {
    bool used = false;
    for (const auto& [name, common] : names) used = used || name.starts_with(letter);
    if (!used) return std::string(1, letter);
  }
  return "T-";
}

// Of the areas vostel keeps that share a tag, those that one order line can
// place together as the control file has them: every area of the tag has a
// block, the blocks follow one another in the FastEcho file's order, and
// each name is the successor of the one before (NETMAIL 0 names them 0 and
// 1).
std::vector<bool> SharedTagRuns(const LearnState& state, const std::vector<bool>& shared_tag) {
  const std::size_t kept_count = state.kept_tags.size();
  std::vector<bool> together(kept_count, false);
  std::vector<std::size_t> common_of_kept(kept_count, kNoIndex);
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    if (state.commons[c].kept != kNoIndex) common_of_kept[state.commons[c].kept] = c;
  }
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_tag;
  for (std::size_t k = 0; k < kept_count; ++k) {
    if (shared_tag[k]) by_tag[state.kept_tags[k]].push_back(k);
  }
  for (const auto& [tag, kept] : by_tag) {
    bool run = true;
    for (std::size_t i = 0; run && i < kept.size(); ++i) {
      std::size_t c = common_of_kept[kept[i]];
      run = c != kNoIndex && !state.commons[c].trouble && !state.commons[c].named_by_tag;
      if (!run || i == 0) continue;
      std::size_t before = common_of_kept[kept[i - 1]];
      std::string name(state.BlockOf(state.commons[before]).name);
      run = c == before + 1 && NameFitsOrderLine(name);
      if (!run) continue;
      UpdateAreaName(name);
      run = name == state.BlockOf(state.commons[c]).name;
    }
    if (!run) continue;
    for (std::size_t k : kept) together[k] = true;
  }
  return together;
}

// The order: the blocks in the control file's order under their names.
void PlanOrder(LearnState& state) {
  const std::vector<std::string_view>& kept_tags = state.kept_tags;
  std::vector<bool> shared_tag(kept_tags.size(), false);
  {
    std::unordered_map<std::string_view, std::size_t> first;
    for (std::size_t k = 0; k < kept_tags.size(); ++k) {
      auto [it, added] = first.try_emplace(kept_tags[k], k);
      if (!added) shared_tag[k] = shared_tag[it->second] = true;
    }
  }
  std::vector<bool> together = SharedTagRuns(state, shared_tag);
  std::vector<OrderWish> wishes;
  std::vector<std::size_t> wish_common;
  std::unordered_map<std::string, std::size_t> names;  // upper case -> common
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    CommonBlock& common = state.commons[c];
    if (common.kept == kNoIndex) continue;
    const SourceBlock& block = state.BlockOf(common);
    const AreaRec& area = state.AreaOf(common);
    if (!common.trouble && !common.named_by_tag) common.trouble = NameTrouble(block.name);
    if (!common.trouble && !TagFitsOrderLine(area.tag)) {
      common.trouble =
          FormatToBuffer("its tag \"%s\" cannot stand as an order line's mask", area.tag);
    }
    if (!common.trouble && shared_tag[common.kept] && !together[common.kept]) {
      common.trouble = FormatToBuffer(
          "another area of the FastEcho file has its tag \"%s\", and an order line places both "
          "together",
          area.tag);
    }
    if (common.trouble) continue;
    if (common.named_by_tag) {
      wish_common.push_back(c);
      continue;
    }
    auto [it, added] = names.try_emplace(Upper(block.name), c);
    if (!added) {
      common.trouble = FormatToBuffer(
          "its name \"%s\" is that of the block of line %u, and vostel gives a name once",
          block.name, state.BlockOf(state.commons[it->second]).line_number);
      continue;
    }
    common.name = std::string(block.name);
    wish_common.push_back(c);
  }
  // Blocks named by their tags get names that no line writes: numbers after
  // a prefix that no name of the control file begins with, one after the
  // other, so that a run of them is one line.
  std::string prefix = UnusedNamePrefix(names);
  std::size_t number = 0;
  for (std::size_t c : wish_common) {
    CommonBlock& common = state.commons[c];
    if (common.named_by_tag) common.name = prefix + std::to_string(++number);
    wishes.push_back(OrderWish{common.kept, common.name});
  }
  OrderPlan plan = PlanOrderList(kept_tags, wishes);
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    CommonBlock& common = state.commons[wish_common[w]];
    if (plan.fates[w] == WishFate::kNoRoom) {
      common.trouble = "its line does not fit in the order list's 2048 bytes";
    } else if (plan.fates[w] == WishFate::kTangled) {
      common.trouble = "another area has its tag, so that no order line places it alone";
    }
  }
  state.order_lines = std::move(plan.lines);
  state.named = std::move(wish_common);
}

// How many listed items a listing holds before it ends with a summary by
// reason, and how many of them the setup's head quotes.
constexpr std::size_t kListedBeforeSummary = 20;
constexpr std::size_t kHeadItemsMax = 100;

// What a listed item says of its block or area, without the line, the block
// and the values that differ from item to item: quoted texts as "...", line
// numbers as N, the name vostel gives cut.
std::string ReasonOf(std::string_view item) {
  auto after = [&item](std::string_view mark) {
    std::size_t at = item.find(mark);
    if (at != std::string_view::npos) item.remove_prefix(at + mark.size());
  };
  if (item.starts_with("line")) after(": ");
  if (item.starts_with("block ") || item.starts_with("area ")) after("): ");
  if (item.starts_with("not reproduced: ")) item.remove_prefix(16);
  if (std::size_t named = item.find(", named "); named != std::string_view::npos) {
    item = item.substr(0, named);
  }
  std::string reason;
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (item[i] == '"') {
      std::size_t close = item.find('"', i + 1);
      if (close == std::string_view::npos) close = item.size();
      reason += "\"...\"";
      i = close;
    } else if (item.substr(i).starts_with("line ") && i + 5 < item.size() && item[i + 5] >= '0' &&
               item[i + 5] <= '9') {
      reason += "line N";
      i += 5;
      while (i + 1 < item.size() && item[i + 1] >= '0' && item[i + 1] <= '9') ++i;
    } else {
      reason += item[i];
    }
  }
  return reason;
}

// One line per reason of the listed items, the most frequent first.
std::vector<std::string> ReasonSummary(const std::vector<std::string>& listed) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  std::unordered_map<std::string, std::size_t> index;
  for (const std::string& item : listed) {
    auto [it, added] = index.try_emplace(ReasonOf(item), counts.size());
    if (added) counts.emplace_back(it->first, 0);
    ++counts[it->second].second;
  }
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> lines;
  lines.reserve(counts.size());
  for (const auto& [reason, count] : counts) {
    lines.push_back(FormatToBuffer("%u listed: %s", count, reason));
  }
  return lines;
}

// What becomes of the FastEcho file's areas that no block of the control
// file is: `written` are written with their group's template; the others
// vostel leaves out. None when every area has a block.
std::optional<std::string> AreasWithoutBlocks(const LearnState& state, std::size_t written) {
  std::size_t without = 0;
  for (std::size_t c : state.common_of_record) without += c == kNoIndex;
  if (without == 0) return std::nullopt;
  std::size_t left_out = without - std::min(without, written);
  return FormatToBuffer(
      "the control file has blocks for %u of the FastEcho file's %u areas; of the other %u, "
      "vostel writes %u with their group's learned template and leaves out %u (of groups "
      "without a block here, passed through or of another storage)",
      state.records.size() - without, state.records.size(), without, written, left_out);
}

}  // namespace

LearnedSetup LearnSetup(std::string_view control_bytes, std::string_view control_name,
                        std::string_view fastecho_bytes, std::string_view fastecho_name) {
  if (control_bytes.empty()) FatalError("the control file is empty (%s)", control_name);
  if (control_bytes.find('\0') != std::string_view::npos) {
    FatalError("the control file is not a text file: it holds NUL bytes (%s)", control_name);
  }
  // The compiler reads a byte-order mark as part of the first line's first
  // word; vostel writes none. The rest is learned, and the mark listed.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool marked = control_bytes.starts_with(kByteOrderMark);
  if (marked) control_bytes.remove_prefix(kByteOrderMark.size());
  ControlFile file{std::string(control_bytes)};
  SourceText source = ReadSourceBlocks(file);
  if (source.blocks.empty()) {
    FatalError("the control file holds no MsgArea block (%s)", control_name);
  }
  LearnedSetup learned = LearnFromBlocks(source, control_name, fastecho_bytes, fastecho_name);
  if (marked) {
    learned.listed.insert(
        learned.listed.begin(),
        "line 1: the control file begins with a UTF-8 byte-order mark (EF BB BF), which the "
        "compiler reads as part of the line's first word; vostel writes no mark, and the setup "
        "is learned from the rest");
    learned.text = LearnedSetupText(control_name, fastecho_name, learned.listed, learned.notes,
                                    learned.summary, learned.body);
  }
  return learned;
}

LearnedSetup LearnFromBlocks(const SourceText& source, std::string_view control_name,
                             std::string_view fastecho_bytes, std::string_view fastecho_name) {
  LearnState state(source);
  state.records = ReadEveryRecord(fastecho_bytes);
  MatchBlocks(state);
  if (state.commons.empty()) {
    FatalError("no block of the control file is an area of the FastEcho file (%s)", control_name);
  }
  GatherGroups(state);
  LearnLevels(state);
  LearnForms(state);
  PlanOrder(state);
  LearnExceptions(state);
  std::string body = LearnedSetupBody(state, control_name);
  // What the check does not read is let go before it runs.
  for (CommonBlock& common : state.commons) std::vector<std::string>().swap(common.source);
  std::vector<std::string>().swap(state.exception_lines);

  std::vector<CommonBlock>& commons = state.commons;
  const AreaList& records = state.records;
  std::vector<std::pair<std::uint64_t, std::string>>& listed = state.listed;
  const std::vector<std::size_t>& block_of_record = state.common_of_record;
  // The check: vostel's own code on the learned setup, in memory.
  LearnedSetup learned;
  std::optional<SetupRunResult> run;
  try {
    run = RunSetupInMemory(WithCrLf(body), fastecho_bytes);
  } catch (const Fatal& error) {
    learned.notes.push_back("vostel stops on the learned setup: " + error.message());
  }
  std::vector<std::string> extras;
  if (run) {
    for (const RunBlock& written : run->blocks) {
      std::size_t c = block_of_record[written.record];
      if (c == kNoIndex) {
        const AreaRec& area = records[written.record];
        extras.push_back(FormatToBuffer(
            "area %s (group %c): the control file has no block for it; vostel writes it with its "
            "group's learned template, named %s",
            area.tag, GroupChar(area.group), written.name));
        continue;
      }
      CommonBlock& common = commons[c];
      const SourceBlock& block = source.blocks[common.block];
      std::vector<std::string_view> lines = OutputLines(
          std::string_view(run->output).substr(written.begin, written.end - written.begin));
      bool same = lines.size() == block.lines.size();
      for (std::size_t i = 0; same && i < lines.size(); ++i) same = lines[i] == block.lines[i];
      if (same) {
        common.reproduced = true;
        continue;
      }
      if (common.trouble) continue;
      if (!common.named_by_tag && written.name != block.name) {
        common.trouble = FormatToBuffer("vostel names it %s", written.name);
        continue;
      }
      std::size_t i = 0;
      while (i < lines.size() && i < block.lines.size() && lines[i] == block.lines[i]) ++i;
      if (i < lines.size() && i < block.lines.size()) {
        common.trouble =
            FormatToBuffer("vostel writes its line %u as \"%s\", where the control file has \"%s\"",
                           i + 1, lines[i], block.lines[i]);
      } else {
        common.trouble = FormatToBuffer("vostel writes %u lines for it, the control file has %u",
                                        lines.size(), block.lines.size());
      }
    }
  }
  for (CommonBlock& common : commons) {
    ++learned.common;
    if (common.reproduced) {
      ++learned.reproduced;
      continue;
    }
    const SourceBlock& block = source.blocks[common.block];
    listed.emplace_back(block.line_number,
                        FormatToBuffer("line %u: block %s (%s): not reproduced: %s",
                                       block.line_number, block.name, records[common.record].tag,
                                       common.trouble.value_or("vostel writes no block for it")));
  }
  for (const OutsideText& text : source.outside) {
    std::string where = text.first == text.last
                            ? FormatToBuffer("line %u", text.first)
                            : FormatToBuffer("lines %u-%u", text.first, text.last);
    listed.emplace_back(text.first,
                        FormatToBuffer("%s: text outside the blocks, which vostel does not write: "
                                       "\"%s\"%s",
                                       where, text.text, text.first == text.last ? "" : " ..."));
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& item : listed) learned.listed.push_back(std::move(item.second));
  for (std::string& extra : extras) learned.listed.push_back(std::move(extra));
  if (source.lf_ends) {
    learned.notes.push_back(
        "the control file's lines end in LF alone, vostel's in CR LF: the "
        "blocks are compared line by line");
  }
  if (std::optional<std::string> note = AreasWithoutBlocks(state, extras.size())) {
    learned.notes.push_back(std::move(*note));
  }
  if (learned.listed.size() > kListedBeforeSummary) {
    for (std::string& line : ReasonSummary(learned.listed))
      learned.notes.push_back(std::move(line));
  }
  std::size_t missed = learned.common - learned.reproduced;
  learned.summary =
      FormatToBuffer("reproduces %u of %u blocks %s", learned.reproduced, learned.common,
                     source.lf_ends ? "line by line" : "byte for byte");
  if (missed != 0) learned.summary += FormatToBuffer("; %u listed above", missed);

  // The blocks listed: the items at the line of a MsgArea line.
  std::vector<std::uint64_t> block_lines;
  for (const SourceBlock& block : source.blocks) block_lines.push_back(block.line_number);
  std::sort(block_lines.begin(), block_lines.end());
  for (const auto& item : listed) {
    if (std::binary_search(block_lines.begin(), block_lines.end(), item.first)) {
      learned.listed_blocks.push_back(item.first);
    }
  }
  learned.body = std::move(body);
  learned.text = LearnedSetupText(control_name, fastecho_name, learned.listed, learned.notes,
                                  learned.summary, learned.body);
  return learned;
}

std::string LearnedSetupText(std::string_view control_name, std::string_view fastecho_name,
                             const std::vector<std::string>& listed,
                             const std::vector<std::string>& notes, std::string_view summary,
                             std::string_view body) {
  SetupText text;
  text.Comment("vostel setup learned by vostel-init from " + std::string(control_name) + " and " +
               std::string(fastecho_name) + ".");
  text.Comment("Every line of this file ends with CR LF; keep it so when you edit it.");
  text.Comment("vostel -c<this file> " + std::string(fastecho_name) +
               " msgarea.ctl writes the blocks again.");
  if (!listed.empty() || !notes.empty()) {
    text.Blank();
    text.Comment("What this setup does not reproduce, and why:");
    // A long listing is said whole on standard error; here its first items.
    std::size_t shown = std::min(listed.size(), kHeadItemsMax);
    for (std::size_t i = 0; i < shown; ++i) text.Comment(listed[i]);
    if (shown < listed.size()) {
      text.Comment(
          FormatToBuffer("... and %u more, listed on standard error when vostel-init "
                         "learned this setup",
                         listed.size() - shown));
    }
    for (const std::string& note : notes) text.Comment(note);
  }
  text.Comment(std::string(summary) + ".");
  return text.text() + std::string(body);
}

}  // namespace vostel
