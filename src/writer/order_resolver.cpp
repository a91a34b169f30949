#include "writer/order_resolver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "base/limits.h"
#include "rt/prefetch.h"
#include "rt/words.h"
#include "writer/area_block.h"
#include "writer/block_plan.h"
#include "writer/exceptions.h"
#include "writer/mask.h"

namespace vostel {
namespace {

constexpr char kUsedMark = 0x03;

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

// Whether TakeOrderName ends the run for the line. That never depends on the
// names taken so far: a line is marked used only once its name was taken, and
// a name too long is never taken.
bool NamingFails(const OrderLine& line) {
  if (!line.name) return line.name_only;
  return !line.used && line.name->size() > kAreaNameMax;
}

}  // namespace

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

OrderMasks::OrderMasks(const Setup& setup, std::size_t workers)
    : lines(SplitOrderList(setup.order_list)), exceptions(setup.exceptions) {
  // Lines with the same mask give every tag the same count, so only the first
  // of them (and the first ordinary one) can place or name an area.
  std::unordered_map<std::string_view, std::size_t> mask_index;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view mask = lines[i].name_only ? lines[i].mask.substr(1) : lines[i].mask;
    auto [it, fresh] = mask_index.emplace(mask, masks.size());
    if (fresh) masks.push_back(Distinct{mask, i, std::nullopt});
    Distinct& d = masks[it->second];
    if (!lines[i].name_only && !d.first_ordinary) d.first_ordinary = i;
  }
  fails.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) fails[i] = NamingFails(lines[i]);
  for (const Distinct& d : masks) compiled.Add(d.mask);
  // The matchers are made here, before the sets are shared.
  workers = std::max<std::size_t>(workers, 1);
  order_matchers.assign(workers, MaskSet::Matcher(compiled));
  exception_matchers.assign(workers, exceptions.MakeMatcher());
}

OrderPlacement PlaceAreas(const Setup& setup, const AreaList& areas, const Sharing& sharing) {
  OrderMasks masks(setup, sharing.workers);
  return PlaceAreas(masks, areas, sharing);
}

namespace {
constexpr std::uint32_t kNotPlaced = 0xFFFFFFFF;
}  // namespace

AreaPlacer::AreaPlacer(std::function<OrderMasks&()> masks, const AreaList& areas,
                       std::size_t capacity, const Sharing& sharing)
    : ask_masks_(std::move(masks)),
      areas_(areas),
      workers_(std::max<std::size_t>(
          1, std::min(sharing.workers,
                      (capacity + std::max<std::size_t>(sharing.areas_per_part, 1) - 1) /
                          std::max<std::size_t>(sharing.areas_per_part, 1)))),
      placing_(capacity, kNotPlaced),
      naming_(capacity, 0),
      exception_(capacity, OrderPlacement::kNoException),
      parts_(sharing.areas_per_part, workers_,
             [this](std::size_t worker, std::size_t begin, std::size_t end) {
               Match(worker, begin, end);
             }) {}

OrderMasks& AreaPlacer::Masks() {
  std::call_once(asked_, [this] { masks_ = &ask_masks_(); });
  return *masks_;
}

void AreaPlacer::Add(std::size_t count) { parts_.Add(std::min(count, placing_.size())); }

// For each area, once: the line it is placed under, the line whose
// TakeOrderName answer names it, and its exception block. Of the lines that
// become its best naming line in turn as the list is scanned, only the last
// one's answer counts, unless an earlier one ends the run: then that one is
// kept, to end it. Each area's answers depend on its tag alone.
void AreaPlacer::Match(std::size_t worker, std::size_t begin, std::size_t end) {
  OrderMasks& order_masks = Masks();
  const std::vector<OrderMasks::Distinct>& masks = order_masks.masks;
  const std::vector<bool>& fails = order_masks.fails;
  const ExceptionSelector& exceptions = order_masks.exceptions;
  // A matcher of each set for each thread.
  if (worker >= order_masks.order_matchers.size()) {
    throw std::logic_error("a thread without matchers");
  }
  MaskSet::Matcher& matcher = order_masks.order_matchers[worker];
  MaskSet::Matcher& chooser = order_masks.exception_matchers[worker];
  // The list is still being read: its records are reached through a pointer
  // taken once, not through the list itself, whose end moves with each area
  // read (every thread would wait for that memory).
  const AreaRec* const records = &areas_[0];
  for (std::size_t a = begin; a < end; ++a) {
    const std::string_view tag = records[a].tag;
    MatchCount best_naming = -1;
    MatchCount best_placing = -1;
    std::optional<std::size_t> placing_line;
    std::optional<std::size_t> naming_line;
    bool failing = false;
    matcher.ForEachMatch(tag, [&](std::size_t k, MatchCount count) {
      const OrderMasks::Distinct& d = masks[k];
      if (count > best_naming && !failing) {
        best_naming = count;
        naming_line = d.first_line;
        failing = fails[d.first_line];
      }
      if (d.first_ordinary &&
          (count > best_placing || (count == best_placing && *d.first_ordinary < *placing_line))) {
        best_placing = count;
        placing_line = d.first_ordinary;
      }
    });
    if (!placing_line) continue;
    placing_[a] = static_cast<std::uint32_t>(*placing_line);
    naming_[a] = static_cast<std::uint32_t>(*naming_line);
    if (exceptions.empty()) continue;
    if (std::optional<std::size_t> block = exceptions.SelectIndex(tag, chooser)) {
      exception_[a] = static_cast<std::uint32_t>(*block);
    }
  }
}

OrderPlacement AreaPlacer::Finish() {
  Add(areas_.size());
  parts_.Finish();
  OrderPlacement placement;
  placement.lines = Masks().lines;
  const std::vector<OrderLine>& lines = placement.lines;
  // The areas in writing order: line after line, each line's areas in file order.
  std::vector<std::uint32_t> per_line(lines.size() + 1, 0);
  const std::size_t count = areas_.size();
  for (std::size_t a = 0; a < count; ++a) {
    if (placing_[a] != kNotPlaced) ++per_line[placing_[a] + 1];
  }
  for (std::size_t i = 0; i < lines.size(); ++i) per_line[i + 1] += per_line[i];
  placement.order.resize(per_line[lines.size()]);
  {
    std::vector<std::uint32_t> next(per_line.begin(), per_line.end() - 1);
    for (std::size_t a = 0; a < count; ++a) {
      if (placing_[a] == kNotPlaced) continue;
      placement.order[next[placing_[a]]++] = OrderPlacement::Placed{
          static_cast<std::uint32_t>(a), naming_[a], exception_[a], areas_[a].group};
    }
  }
  placement.starts = std::move(per_line);
  return placement;
}

OrderPlacement PlaceAreas(OrderMasks& masks, const AreaList& areas, const Sharing& sharing) {
  AreaPlacer placer([&masks]() -> OrderMasks& { return masks; }, areas, areas.size(), sharing);
  return placer.Finish();
}

void WritePlacedAreas(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                      const OptionFlags& flags, Console& console, LineSink& output,
                      WrittenAreaObserver* observer, const Sharing& sharing) {
  BlockPlan plan(setup, areas, placement.order.size(), placement.lines.size());
  PlanBlocks(placement, flags, plan, sharing);
  WritePlannedBlocks(plan, console, output, observer, sharing);
}

void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output, WrittenAreaObserver* observer,
                  const Sharing& sharing) {
  OrderPlacement placement = PlaceAreas(setup, areas, sharing);
  WritePlacedAreas(placement, setup, areas, flags, console, output, observer, sharing);
}

}  // namespace vostel
