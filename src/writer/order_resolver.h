// Folder writer/: masks, exceptions, order resolution (placement and
// naming), area blocks and names; reads the setup state and the area list and
// writes the control file's lines.
//
// Order resolution: the order list places every area under the first
// ordinary line whose mask gives its tag the highest literal count, writes
// the areas line after line, and names them: the first line of the whole
// list (name-only "@" lines included) with the highest count may give the
// area its name token, which then counts as used.
#pragma once

#include <cstdint>
#include <memory>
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

// How the work is shared among threads: at most `workers` of them, taking
// areas, or blocks to write, a part at a time. What comes out is the same
// however it is shared.
struct Sharing {
  std::size_t workers = WorkerCount();
  std::size_t areas_per_part = 256;
  std::size_t blocks_per_part = 512;
};

// The areas' masks are matched on several threads.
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

// The blocks of the control file as planned in writing order, before any is
// written: each area's block and name, the notices of lines that place no
// area, and the error that ends the run, with where each of them comes.
struct BlockPlan {
  struct Origin {
    std::uint32_t placing_line;
    std::uint32_t name_line;  // the order line whose name token the area took, or kNone
  };
  struct Note {
    std::size_t before_block;  // printed when this many blocks are written
    std::string_view line;     // the order line that placed no area
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::unique_ptr<AreaBlockWriter> writer;  // holds what the blocks are written with
  std::vector<PlannedBlock> blocks;
  std::vector<Origin> origins;  // one for each block
  std::vector<Note> notes;
  std::optional<Fatal> error;
  std::size_t error_after = 0;  // blocks written before the error
  // The error came as the name stepped on: the last block is written, and
  // the observer does not hear of it.
  bool error_stepping = false;
};

// Names the areas of `placement` in writing order and plans their blocks; a
// notice for each line that places no area (unless `flags.quiet_not_found`).
// An error is kept in the plan, not raised: planning ends there.
BlockPlan PlanBlocks(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                     const OptionFlags& flags, const Sharing& sharing = {});

// Writes the planned blocks to `output` in order, with the notices where they
// come, and raises the plan's error, or one that writing a block raises, once
// everything before it is written. Blocks are made on several threads. The
// observer, when there is one, hears of every area written; an error ends
// the run before it hears of the area that raised it.
void WritePlannedBlocks(const BlockPlan& plan, Console& console, LineSink& output,
                        WrittenAreaObserver* observer = nullptr, const Sharing& sharing = {});

// Plans and writes the areas of `placement`.
void WritePlacedAreas(OrderPlacement& placement, const Setup& setup, const AreaList& areas,
                      const OptionFlags& flags, Console& console, LineSink& output,
                      WrittenAreaObserver* observer = nullptr, const Sharing& sharing = {});

// Places and writes the whole control file.
void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output, WrittenAreaObserver* observer = nullptr,
                  const Sharing& sharing = {});

}  // namespace vostel
