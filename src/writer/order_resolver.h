// Folder writer/: masks, exceptions, order resolution (placement and
// naming), area blocks and names; reads the setup state and the area list and
// writes the control file's lines.
//
// The work is shared among threads: the areas are placed while they are
// read, their blocks planned on one thread and made on others, and written
// in order, with every notice and error where one thread would give them.
//
// Order resolution: the order list places every area under the first
// ordinary line whose mask gives its tag the highest literal count, writes
// the areas line after line, and names them: the first line of the whole
// list (name-only "@" lines included) with the highest count may give the
// area its name token, which then counts as used.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "base/fatal.h"
#include "base/option_flags.h"
#include "rt/console.h"
#include "rt/line_sink.h"
#include "rt/parallel.h"
#include "setup/setup.h"
#include "setup/str_pool.h"
#include "writer/area_block.h"
#include "writer/exceptions.h"
#include "writer/mask.h"

namespace vostel {

// One order line, split into its mask and its name token.
struct OrderLine {
  std::string_view text;
  std::string_view mask;  // as written, "@" included
  bool name_only = false;
  std::optional<std::string_view> name;
  bool used = false;
};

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
    std::uint8_t group;         // the area's
  };
  std::vector<OrderLine> lines;
  std::vector<Placed> order;  // writing order
  // Line i places order[starts[i]] up to, not including, order[starts[i + 1]].
  std::vector<std::uint32_t> starts;
};

// The name token of a line whose mask has just matched the area being named;
// none when the line has none to give. A name-only line without one, or a
// name too long, ends the run.
std::optional<std::string_view> TakeOrderName(const OrderLine& line);

// How the work is shared among threads: at most `workers` of them, taking
// areas, or blocks to write, a part at a time. What comes out is the same
// however it is shared.
struct Sharing {
  std::size_t workers = WorkerCount();
  std::size_t areas_per_part = 256;
  std::size_t blocks_per_part = 512;
  std::size_t blocks_per_publish = 256;  // of a plan made while it is written
  // With fewer blocks to write, the calling thread makes them itself.
  std::size_t fewest_blocks_for_makers = 4096;
};

// What placing the areas needs of the setup alone, worked out before the
// areas are read: the order list's lines and distinct masks, and the masks of
// the exception blocks, with a matcher of each for every thread.
class OrderMasks {
 public:
  OrderMasks(const Setup& setup, std::size_t workers);

  // A mask text as it stands on the lines that share it (without "@").
  struct Distinct {
    std::string_view mask;
    std::size_t first_line;
    std::optional<std::size_t> first_ordinary;
  };
  std::vector<OrderLine> lines;
  std::vector<Distinct> masks;
  std::vector<bool> fails;  // TakeOrderName ends the run for the line
  MaskSet compiled;
  ExceptionSelector exceptions;
  std::vector<MaskSet::Matcher> order_matchers;
  std::vector<MaskSet::Matcher> exception_matchers;
};

// Places areas while they are read: the tags of the areas added so far are
// matched on a few threads, a part at a time, while more are read. The masks
// are asked for when first needed, on one of those threads.
class AreaPlacer {
 public:
  // For `areas`, which comes to hold at most `capacity` areas and has room for
  // them from the start.
  AreaPlacer(std::function<OrderMasks&()> masks, const AreaList& areas, std::size_t capacity,
             const Sharing& sharing = {});
  // The first `count` areas are in the list, and stay as they are.
  void Add(std::size_t count);
  // Every area is in the list: the placement.
  OrderPlacement Finish();

 private:
  OrderMasks& Masks();
  void Match(std::size_t worker, std::size_t begin, std::size_t end);

  std::function<OrderMasks&()> ask_masks_;
  std::once_flag asked_;
  OrderMasks* masks_ = nullptr;
  const AreaList& areas_;
  std::size_t workers_;
  // For each area: the line it is placed under, the line whose name token
  // names it, and its exception block.
  std::vector<std::uint32_t> placing_;
  std::vector<std::uint32_t> naming_;
  std::vector<std::uint32_t> exception_;
  GrowingParts parts_;  // the last: its threads end before the rest goes
};

// The areas' masks are matched on several threads.
OrderPlacement PlaceAreas(OrderMasks& masks, const AreaList& areas, const Sharing& sharing = {});
OrderPlacement PlaceAreas(const Setup& setup, const AreaList& areas, const Sharing& sharing = {});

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

// Plans and writes the areas of `placement`.
void WritePlacedAreas(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                      const OptionFlags& flags, Console& console, LineSink& output,
                      WrittenAreaObserver* observer = nullptr, const Sharing& sharing = {});

// Places and writes the whole control file.
void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output, WrittenAreaObserver* observer = nullptr,
                  const Sharing& sharing = {});

}  // namespace vostel
