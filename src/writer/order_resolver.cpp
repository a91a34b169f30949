#include "writer/order_resolver.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/fatal.h"
#include "rt/words.h"
#include "setup/limits.h"
#include "writer/area_block.h"
#include "writer/mask.h"

namespace vostel {
namespace {

constexpr char kUsedMark = 0x03;

// One order line, split into its mask and its name token.
struct OrderLine {
  std::string_view text;
  std::string_view mask;  // as written, "@" included
  bool name_only = false;
  std::optional<std::string_view> name;
  bool used = false;
};

// A mask text as it stands on the lines that share it (without "@").
struct DistinctMask {
  std::string_view mask;
  std::size_t first_line;
  std::optional<std::size_t> first_ordinary;
};

std::vector<OrderLine> SplitOrderList(const StrPool& order_list) {
  std::vector<OrderLine> lines;
  lines.reserve(order_list.strings().size());
  for (const std::string& text : order_list.strings()) {
    OrderLine line;
    line.text = text;
    WordSplitter words(text);
    line.mask = NextWordChecked(words);
    line.name_only = line.mask.front() == '@';
    line.name = words.Next();
    line.used = line.name && line.name->front() == kUsedMark;
    lines.push_back(line);
  }
  return lines;
}

// The name token of a line whose mask has just matched the area being named.
std::optional<std::string_view> TakeOrderName(const OrderLine& line) {
  if (!line.name) {
    if (line.name_only) FatalError("area name missing for [%s]", line.mask);
    return std::nullopt;
  }
  if (line.used) return std::nullopt;
  if (line.name->size() > kAreaNameMax) {
    FatalError("area name too long [9 chars max] for [%s]", line.mask);
  }
  return line.name;
}

}  // namespace

void ResolveOrder(const Setup& setup, AreaList& areas, const OptionFlags& flags, Console& console,
                  LineSink& output) {
  std::vector<OrderLine> lines = SplitOrderList(setup.order_list);

  // Lines with the same mask give every tag the same count, so only the first
  // of them (and the first ordinary one) can place or name an area.
  std::vector<DistinctMask> masks;
  std::unordered_map<std::string_view, std::size_t> mask_index;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view mask = lines[i].name_only ? lines[i].mask.substr(1) : lines[i].mask;
    auto [it, fresh] = mask_index.emplace(mask, masks.size());
    if (fresh) masks.push_back(DistinctMask{mask, i, std::nullopt});
    DistinctMask& d = masks[it->second];
    if (!lines[i].name_only && !d.first_ordinary) d.first_ordinary = i;
  }

  // For each area, once: the line it is placed under, and the lines that
  // become the best naming line in turn as the list is scanned.
  std::vector<std::vector<std::size_t>> placed(lines.size());
  std::vector<std::size_t> naming_start(areas.size() + 1, 0);
  std::vector<std::size_t> naming_lines;
  MaskSet compiled;
  for (const DistinctMask& d : masks) compiled.Add(d.mask);
  for (std::size_t a = 0; a < areas.size(); ++a) {
    naming_start[a] = naming_lines.size();
    MatchCount best_naming = -1;
    MatchCount best_placing = -1;
    std::optional<std::size_t> placing_line;
    compiled.ForEachMatch(areas[a].tag, [&](std::size_t k, MatchCount count) {
      const DistinctMask& d = masks[k];
      if (count > best_naming) {
        best_naming = count;
        naming_lines.push_back(d.first_line);
      }
      if (d.first_ordinary &&
          (count > best_placing || (count == best_placing && *d.first_ordinary < *placing_line))) {
        best_placing = count;
        placing_line = d.first_ordinary;
      }
    });
    if (placing_line) placed[*placing_line].push_back(a);
  }
  naming_start[areas.size()] = naming_lines.size();

  AreaBlockWriter writer(setup, areas, output);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name_only) continue;
    for (std::size_t a : placed[i]) {
      std::optional<std::size_t> candidate_line;
      std::optional<std::string_view> candidate;
      for (std::size_t k = naming_start[a]; k < naming_start[a + 1]; ++k) {
        candidate = TakeOrderName(lines[naming_lines[k]]);
        candidate_line = naming_lines[k];
      }
      if (candidate) writer.current_name() = std::string(*candidate);
      writer.WriteAreaBlock(a);
      if (candidate) lines[*candidate_line].used = true;
    }
    if (placed[i].empty() && !flags.quiet_not_found) {
      console.Out("* area mask [%s] declared in order but not found\n", lines[i].text);
    }
  }
}

}  // namespace vostel
