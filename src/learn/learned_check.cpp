#include "learn/learned_check.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/fatal.h"
#include "base/group_id.h"
#include "learn/setup_run.h"
#include "rt/format.h"

namespace vostel {
namespace {

// How many listed items a listing holds before it ends with a summary by
// reason.
constexpr std::size_t kListedBeforeSummary = 20;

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
std::vector<std::string> ReasonSummary(const Listing& listed) {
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

// The control file from its first block's lines on: vostel writes nothing
// before them, so the comparison begins there.
std::string_view FromFirstBlock(const SourceText& source) {
  std::string_view blocks_on = source.bytes;
  if (!source.blocks.empty() && source.blocks[0].line_count != 0) {
    blocks_on.remove_prefix(
        static_cast<std::size_t>(source.LinesOf(source.blocks[0])[0].data() - source.bytes.data()));
  }
  return blocks_on;
}

// Where the lines vostel writes for a block and the control file's block
// part: the first line that differs, else how many each has.
std::string FirstLineDiffering(const std::vector<std::string_view>& lines,
                               const LineTexts& block_lines) {
  std::size_t i = 0;
  while (i < lines.size() && i < block_lines.size() && lines[i] == block_lines[i]) ++i;
  if (i < lines.size() && i < block_lines.size()) {
    return FormatToBuffer("vostel writes its line %u as \"%s\", where the control file has \"%s\"",
                          i + 1, lines[i], block_lines[i]);
  }
  return FormatToBuffer("vostel writes %u lines for it, the control file has %u", lines.size(),
                        block_lines.size());
}

// What the check hears of each block as the run writes it: the blocks that
// come back as they stand, the first difference of the others, and the
// areas written without a block. What it finds holds only where the run
// ends without an error.
class BlocksCompared {
 public:
  explicit BlocksCompared(const LearnState& state)
      : state_(state), reproduced_(state.commons.size(), 0) {}

  void Hear(const RunBlock& written, const ComparedBytes& output) {
    std::size_t c = state_.common_of_record[written.record];
    if (c == kNoIndex) {
      const AreaRec& area = state_.records[written.record];
      extras_.push_back(FormatToBuffer(
          "area %s (group %c): the control file has no block for it; vostel writes it with its "
          "group's learned template, named %s",
          area.tag, GroupChar(area.group), written.name));
      return;
    }
    const CommonBlock& common = state_.commons[c];
    const SourceBlock& block = state_.source.blocks[common.block];
    const LineTexts block_lines = state_.source.LinesOf(block);
    std::vector<std::string_view> lines =
        OutputLines(output.Part(written.begin, written.end, joined_));
    bool same = lines.size() == block_lines.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i) same = lines[i] == block_lines[i];
    if (same) {
      reproduced_[c] = 1;
      return;
    }
    if (state_.HasTrouble(common)) return;
    if (!common.named_by_tag && written.name != block.name) {
      troubles_.emplace_back(c, FormatToBuffer("vostel names it %s", written.name));
      return;
    }
    troubles_.emplace_back(c, FirstLineDiffering(lines, block_lines));
  }

  // What was found, marked on the state's blocks; the items of the areas
  // written without a block.
  std::vector<std::string> Settle(LearnState& state) {
    for (std::size_t c = 0; c < state.commons.size(); ++c) {
      if (reproduced_[c] != 0) state.commons[c].reproduced = true;
    }
    for (auto& [c, text] : troubles_) state.SetTrouble(state.commons[c], std::move(text));
    return std::move(extras_);
  }

 private:
  const LearnState& state_;
  std::vector<char> reproduced_;
  std::vector<std::pair<std::size_t, std::string>> troubles_;
  std::vector<std::string> extras_;
  std::string joined_;
};

// An item for each of the state's blocks that does not come back as it
// stands, the blocks counted in `learned`.
void ListBlocksNotReproduced(LearnState& state, LearnedSetup& learned) {
  for (const CommonBlock& common : state.commons) {
    ++learned.common;
    if (common.reproduced) {
      ++learned.reproduced;
      continue;
    }
    const SourceBlock& block = state.source.blocks[common.block];
    state.listed.push_back(ListedItem{
        block.line_number,
        FormatToBuffer("line %u: block %s (%s): not reproduced: %s", block.line_number, block.name,
                       state.records[common.record].tag,
                       state.HasTrouble(common) ? std::string_view(state.TroubleOf(common))
                                                : "vostel writes no block for it"),
        {}});
  }
}

// An item for each text outside the blocks.
void ListOutsideTexts(const SourceText& source, std::deque<ListedItem>& listed) {
  for (const OutsideText& text : source.outside) {
    std::string where = text.first == text.last
                            ? FormatToBuffer("line %u", text.first)
                            : FormatToBuffer("lines %u-%u", text.first, text.last);
    listed.push_back(ListedItem{
        text.first,
        FormatToBuffer("%s: text outside the blocks, which vostel does not write: \"%s\"%s", where,
                       text.text, text.first == text.last ? "" : " ..."),
        {}});
  }
}

// The items in line order, those of one line in the order they came: their
// places sorted, not the items themselves.
std::vector<std::size_t> LineOrder(const std::deque<ListedItem>& listed) {
  std::vector<std::size_t> order(listed.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&listed](std::size_t a, std::size_t b) {
    return listed[a].line < listed[b].line;
  });
  return order;
}

// The blocks listed, in `order`: the items at the line of a MsgArea line.
std::vector<std::uint64_t> ListedBlocks(const SourceText& source,
                                        const std::deque<ListedItem>& listed,
                                        const std::vector<std::size_t>& order) {
  std::vector<std::uint64_t> block_lines;
  block_lines.reserve(source.blocks.size());
  for (const SourceBlock& block : source.blocks) block_lines.push_back(block.line_number);
  std::sort(block_lines.begin(), block_lines.end());
  std::vector<std::uint64_t> blocks;
  for (std::size_t i : order) {
    if (std::binary_search(block_lines.begin(), block_lines.end(), listed[i].line)) {
      blocks.push_back(listed[i].line);
    }
  }
  return blocks;
}

}  // namespace

std::vector<std::string> CheckLearnedBlocks(LearnState& state, std::string_view body,
                                            std::string_view fastecho_bytes,
                                            LearnedSetup& learned) {
  // vostel's own code on the learned setup, in memory. Its output is
  // compared with the control file as it is written: what comes back as it
  // stands is not kept.
  BlocksCompared heard(state);
  learned.check =
      ConvertSetup(WithCrLf(body), fastecho_bytes, FromFirstBlock(state.source), &state.records,
                   nullptr, [&heard](const RunBlock& written, const ComparedBytes& output) {
                     heard.Hear(written, output);
                   });
  if (learned.check.error) {
    learned.notes.push_back("vostel stops on the learned setup: " + *learned.check.error);
    return {};
  }
  return heard.Settle(state);
}

void ListWhatDiffers(LearnState& state, std::vector<std::string> extras, LearnedSetup& learned) {
  const SourceText& source = state.source;
  std::deque<ListedItem>& listed = state.listed;
  ListBlocksNotReproduced(state, learned);
  ListOutsideTexts(source, listed);
  const std::vector<std::size_t> order = LineOrder(listed);
  std::vector<std::uint64_t> blocks = ListedBlocks(source, listed, order);
  learned.listed_blocks.insert(learned.listed_blocks.end(), blocks.begin(), blocks.end());
  // The listing is kept to the end of the run: room for it, exactly; each
  // item's text moves into it.
  learned.listed.reserve(learned.listed.size() + listed.size() + extras.size());
  for (std::size_t i : order) {
    learned.listed.push_back(std::move(listed[i].text), listed[i].shared_end);
  }
  std::deque<ListedItem>().swap(listed);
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
}

}  // namespace vostel
