// Folder writer/: masks, exceptions, order resolution (placement and
// naming), area blocks and names; reads the setup state and the area list and
// writes the control file's lines.
//
// Order resolution: the order list places every area under the first
// ordinary line whose mask gives its tag the highest literal count, writes
// the areas line after line, and names them: the first line of the whole
// list (name-only "@" lines included) with the highest count may give the
// area its name token, which then counts as used. Placing is the one stage
// whose cost grows with areas times masks: it is shared among threads where
// that pays (see ParallelFor); what it gives is the same however it is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "base/option_flags.h"
#include "rt/console.h"
#include "rt/line_sink.h"
#include "setup/setup.h"
#include "writer/mask_set.h"

namespace vostel {

// One order line, split into its mask and its name token.
struct OrderLine {
  std::string_view text;
  std::string_view mask;  // as written, "@" included
  bool name_only = false;
  std::optional<std::string_view> name;
  bool used = false;
};

// The order lines of `texts`, each split into its mask and its name token.
// A text without a token ends the run (the order list stores none).
std::vector<OrderLine> SplitOrderLines(std::span<const std::string> texts);

// Where the order lines put one tag: the ordinary line that places it, and
// the line whose TakeOrderName answer decides its name (indices into the
// lines).
struct TagPlace {
  std::uint32_t placing;
  std::uint32_t naming;
};

// The one rule of which order line places a tag and which names it: of the
// ordinary lines, the first whose mask gives the tag the highest literal
// count places it; of all lines (name-only ones by their mask without "@"),
// the first with the highest count names it, unless a line that becomes the
// best on the way ends the run when asked for its name: then that one, to
// end it. Made once for the lines, it is only read after; each thread places
// tags with a Matcher of its own.
class OrderPlacer {
 public:
  explicit OrderPlacer(std::span<const OrderLine> lines);
  MaskSet::Matcher MakeMatcher() const { return MaskSet::Matcher(masks_); }
  // None when no ordinary line matches the tag.
  std::optional<TagPlace> Place(std::string_view tag, MaskSet::Matcher& matcher) const;

 private:
  // A mask text as it stands on the lines that share it (without "@"):
  // lines with the same mask give every tag the same count, so only the
  // first of them (and the first ordinary one) can place or name a tag.
  struct Distinct {
    std::size_t first_line;
    std::optional<std::size_t> first_ordinary;
  };
  std::vector<Distinct> distinct_;
  std::vector<bool> fails_;  // per line: whether asking it for a name ends the run
  MaskSet masks_;
};

// Every tag placed under `lines` by OrderPlacer, shared among threads where
// that pays; none for a tag that no ordinary line matches.
std::vector<std::optional<TagPlace>> PlaceTags(std::span<const OrderLine> lines,
                                               std::span<const std::string_view> tags);

// Where the order list puts the areas, worked out before anything is
// written: line after line, the areas each ordinary line places, in file
// order; with each area the one line whose name token decides its name, and
// its exception block. The lines are views into the order list.
struct OrderPlacement {
  static constexpr std::uint32_t kNoException = 0xFFFFFFFFu;
  struct Placed {
    std::uint32_t area;         // index into the area list
    std::uint32_t naming_line;  // index into `lines`
    std::uint32_t exception;    // index into the setup's exception blocks, or kNoException
  };
  std::vector<OrderLine> lines;
  std::vector<Placed> order;  // writing order
  // Line i places order[starts[i]] up to, not including, order[starts[i + 1]].
  std::vector<std::uint32_t> starts;
};

// Matches every area's tag against the order list and the exception blocks.
// Raises no error: the names are checked as the areas are written.
OrderPlacement PlaceAreas(const Setup& setup, const AreaList& areas);

// What the writing pass tells of an area once its block is written and the
// name has stepped on.
struct WrittenArea {
  std::size_t area;                      // index into the area list
  std::size_t placing_line;              // index into the order list
  std::optional<std::size_t> name_line;  // the order line whose name token it took
  std::string_view name;                 // the Maximus name it received
  std::optional<std::size_t> exception;  // index into the setup's exception blocks
};

class WrittenAreaObserver {
 public:
  virtual ~WrittenAreaObserver() = default;
  virtual void Written(const WrittenArea& area) = 0;
};

// Writes the areas of `placement` to `output` in order, naming them, and
// prints the notices of lines that place no area (unless
// `flags.quiet_not_found`). The observer, when there is one, hears of every
// area written; an error ends the run before it hears of the area that
// raised it.
void WritePlacedAreas(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                      const OptionFlags& flags, Console& console, LineSink& output,
                      WrittenAreaObserver* observer = nullptr);

// Places and writes the whole control file.
void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output, WrittenAreaObserver* observer = nullptr);

}  // namespace vostel
