#include "writer/order_resolver.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "base/limits.h"
#include "rt/parallel.h"
#include "rt/prefetch.h"
#include "rt/words.h"
#include "writer/area_block.h"
#include "writer/exceptions.h"
#include "writer/mask_set.h"

namespace vostel {
namespace {

constexpr char kUsedMark = 0x03;

// Areas matched at a time: small enough that a few hundred areas are few
// chunks, large enough that taking a chunk costs nothing beside matching it.
constexpr std::size_t kAreasPerChunk = 256;

}  // namespace

std::vector<OrderLine> SplitOrderLines(std::span<const std::string> texts) {
  std::vector<OrderLine> lines;
  lines.reserve(texts.size());
  for (const std::string& text : texts) {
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

namespace {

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

// Whether TakeOrderName ends the run for the line. That never depends on the
// names taken so far: a line is marked used only once its name was taken, and
// a name too long is never taken.
bool NamingFails(const OrderLine& line) {
  if (!line.name) return line.name_only;
  return !line.used && line.name->size() > kAreaNameMax;
}

// What one worker needs of its own to match tags.
struct Matchers {
  Matchers(const OrderPlacer& order, const ExceptionSelector& exceptions)
      : order_matcher(order.MakeMatcher()), exception_matcher(exceptions.MakeMatcher()) {}
  MaskSet::Matcher order_matcher;
  MaskSet::Matcher exception_matcher;
};

}  // namespace

OrderPlacer::OrderPlacer(std::span<const OrderLine> lines) : fails_(lines.size()) {
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::string_view> masks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view mask = lines[i].name_only ? lines[i].mask.substr(1) : lines[i].mask;
    auto [it, fresh] = index.emplace(mask, distinct_.size());
    if (fresh) {
      distinct_.push_back(Distinct{i, std::nullopt});
      masks.push_back(mask);
    }
    Distinct& d = distinct_[it->second];
    if (!lines[i].name_only && !d.first_ordinary) d.first_ordinary = i;
    fails_[i] = NamingFails(lines[i]);
  }
  masks_ = MaskSet(masks);
}

std::optional<TagPlace> OrderPlacer::Place(std::string_view tag, MaskSet::Matcher& matcher) const {
  // Of the lines that become the tag's best naming line in turn as the list
  // is scanned, only the last one's answer counts, unless an earlier one
  // ends the run: then that one is kept, to end it.
  MatchCount best_naming = -1;
  MatchCount best_placing = -1;
  std::optional<std::size_t> placing_line;
  std::size_t naming_line = 0;
  bool failing = false;
  matcher.ForEachMatch(tag, [&](std::size_t k, MatchCount count) {
    const Distinct& d = distinct_[k];
    if (count > best_naming && !failing) {
      best_naming = count;
      naming_line = d.first_line;
      failing = fails_[d.first_line];
    }
    if (d.first_ordinary &&
        (count > best_placing || (count == best_placing && *d.first_ordinary < *placing_line))) {
      best_placing = count;
      placing_line = d.first_ordinary;
    }
  });
  if (!placing_line) return std::nullopt;
  return TagPlace{static_cast<std::uint32_t>(*placing_line),
                  static_cast<std::uint32_t>(naming_line)};
}

std::vector<std::optional<TagPlace>> PlaceTags(std::span<const OrderLine> lines,
                                               std::span<const std::string_view> tags) {
  const OrderPlacer placer(lines);
  std::vector<std::optional<TagPlace>> places(tags.size());
  // The first worker's matcher is made here, on the calling thread.
  std::vector<std::optional<MaskSet::Matcher>> matchers(WorkerCount());
  matchers[0].emplace(placer.MakeMatcher());
  ParallelFor(tags.size(), kAreasPerChunk,
              [&](std::size_t worker, std::size_t begin, std::size_t end) {
                if (!matchers[worker]) matchers[worker].emplace(placer.MakeMatcher());
                for (std::size_t t = begin; t < end; ++t) {
                  places[t] = placer.Place(tags[t], *matchers[worker]);
                }
              });
  return places;
}

OrderPlacement PlaceAreas(const Setup& setup, const AreaList& areas) {
  OrderPlacement placement;
  std::vector<OrderLine>& lines = placement.lines;
  lines = SplitOrderLines(setup.order_list.strings());
  const OrderPlacer placer(lines);
  const ExceptionSelector exceptions(setup.exceptions);

  // For each area, once: the line it is placed under, the line whose
  // TakeOrderName answer names it, and its exception block. Each area's
  // answers depend on its tag alone.
  constexpr std::uint32_t kNotPlaced = 0xFFFFFFFF;
  std::vector<std::uint32_t> placing(areas.size(), kNotPlaced);
  std::vector<std::uint32_t> naming(areas.size(), 0);
  std::vector<std::uint32_t> exception(areas.size(), OrderPlacement::kNoException);
  // The first worker's matchers are made here, on the calling thread;
  // the others make theirs when they begin.
  std::vector<std::optional<Matchers>> matchers(WorkerCount());
  matchers[0].emplace(placer, exceptions);
  ParallelFor(areas.size(), kAreasPerChunk,
              [&](std::size_t worker, std::size_t begin, std::size_t end) {
                if (!matchers[worker]) matchers[worker].emplace(placer, exceptions);
                MaskSet::Matcher& matcher = matchers[worker]->order_matcher;
                MaskSet::Matcher& chooser = matchers[worker]->exception_matcher;
                for (std::size_t a = begin; a < end; ++a) {
                  const std::string_view tag = areas[a].tag;
                  std::optional<TagPlace> place = placer.Place(tag, matcher);
                  if (!place) continue;
                  placing[a] = place->placing;
                  naming[a] = place->naming;
                  if (exceptions.empty()) continue;
                  if (std::optional<std::size_t> block = exceptions.SelectIndex(tag, chooser)) {
                    exception[a] = static_cast<std::uint32_t>(*block);
                  }
                }
              });

  // The areas in writing order: line after line, each line's areas in file order.
  std::vector<std::uint32_t> per_line(lines.size() + 1, 0);
  for (std::size_t a = 0; a < areas.size(); ++a) {
    if (placing[a] != kNotPlaced) ++per_line[placing[a] + 1];
  }
  for (std::size_t i = 0; i < lines.size(); ++i) per_line[i + 1] += per_line[i];
  placement.order.resize(per_line[lines.size()]);
  {
    std::vector<std::uint32_t> next(per_line.begin(), per_line.end() - 1);
    for (std::size_t a = 0; a < areas.size(); ++a) {
      if (placing[a] == kNotPlaced) continue;
      placement.order[next[placing[a]]++] =
          OrderPlacement::Placed{static_cast<std::uint32_t>(a), naming[a], exception[a]};
    }
  }
  placement.starts = std::move(per_line);
  return placement;
}

void WritePlacedAreas(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                      const OptionFlags& flags, Console& console, LineSink& output,
                      WrittenAreaObserver* observer) {
  std::vector<OrderLine>& lines = placement.lines;
  const std::vector<OrderPlacement::Placed>& order = placement.order;
  const std::vector<std::uint32_t>& starts = placement.starts;
  constexpr std::size_t kRecordsAhead = 16;
  constexpr std::size_t kStringsAhead = 8;
  AreaBlockWriter writer(setup, areas, output);
  std::string name;  // the name of the area just written, for the observer
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name_only) continue;
    for (std::uint32_t p = starts[i]; p < starts[i + 1]; ++p) {
      // The areas are visited out of file order: their records, and then
      // their strings, are asked for a few areas ahead.
      if (p + kRecordsAhead < order.size()) {
        const AreaRec* record = &areas[order[p + kRecordsAhead].area];
        Prefetch(record);
        Prefetch(reinterpret_cast<const char*>(record + 1) - 1);
      }
      if (p + kStringsAhead < order.size()) {
        const AreaRec& ahead = areas[order[p + kStringsAhead].area];
        Prefetch(ahead.tag.data());
        Prefetch(ahead.desc.data());
      }
      const OrderPlacement::Placed& placed = order[p];
      OrderLine& naming_line = lines[placed.naming_line];
      std::optional<std::string_view> candidate = TakeOrderName(naming_line);
      if (candidate) writer.current_name() = std::string(*candidate);
      if (observer) name = writer.current_name();
      std::optional<std::size_t> exception;
      if (placed.exception != OrderPlacement::kNoException) exception = placed.exception;
      writer.WriteAreaBlock(placed.area, exception);
      if (candidate) naming_line.used = true;
      if (observer) {
        std::optional<std::size_t> name_line;
        if (candidate) name_line = placed.naming_line;
        observer->Written(WrittenArea{placed.area, i, name_line, name, exception});
      }
    }
    if (starts[i] == starts[i + 1] && !flags.quiet_not_found) {
      console.Out("* area mask [%s] declared in order but not found\n", lines[i].text);
    }
  }
}

void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output, WrittenAreaObserver* observer) {
  OrderPlacement placement = PlaceAreas(setup, areas);
  WritePlacedAreas(placement, setup, areas, flags, console, output, observer);
}

}  // namespace vostel
