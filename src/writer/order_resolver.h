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

#include <condition_variable>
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

// How the work is shared among threads: at most `workers` of them, taking
// areas, or blocks to write, a part at a time. What comes out is the same
// however it is shared.
struct Sharing {
  std::size_t workers = WorkerCount();
  std::size_t areas_per_part = 256;
  std::size_t blocks_per_part = 512;
  std::size_t blocks_per_publish = 256;  // of a plan made while it is written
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

// The blocks of the control file as planned in writing order: each area's
// block and name, the notices of lines that place no area, and the error that
// ends the run, with where each of them comes. One thread plans while others
// write what is planned so far: the plan has room for every block and notice
// from the start, and what is published of it never changes.
class BlockPlan {
 public:
  struct Origin {
    std::uint32_t placing_line;
    std::uint32_t name_line;  // the order line whose name token the area took, or kNone
  };
  struct Note {
    std::size_t before_block;  // printed when this many blocks are written
    std::string_view line;     // the order line that placed no area
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Room for `blocks` blocks and `notes` notices.
  BlockPlan(const Setup& setup, const AreaList& areas, std::size_t blocks, std::size_t notes);

  // For the planning thread.
  AreaBlockWriter& writer() { return writer_; }
  void Add(const PlannedBlock& block, const Origin& origin);
  // A notice for `line`, before the block added next.
  void AddNote(std::string_view line);
  // Makes what is added so far visible to the writing threads.
  void Publish();
  // Planning is over: `error`, if one came, after every block added, as the
  // name stepped on (`stepping`) or before the next block; `abandoned` when
  // the planning thread failed of itself.
  void Finish(std::optional<Fatal> error, bool stepping, bool abandoned = false);

  // For the writing threads: waits until at least `count` blocks are
  // published or planning is over, and gives the blocks published.
  std::size_t WaitFor(std::size_t count) const;
  // Once the planning is over.
  std::size_t final_count() const;
  const std::optional<Fatal>& error() const { return error_; }
  bool error_stepping() const { return error_stepping_; }
  bool abandoned() const { return abandoned_; }
  // Of the published part.
  const AreaBlockWriter& writer() const { return writer_; }
  const PlannedBlock& block(std::size_t i) const { return blocks_[i]; }
  const Origin& origin(std::size_t i) const { return origins_[i]; }
  // The notices published so far.
  std::size_t notes_published() const;
  const Note& note(std::size_t i) const { return notes_[i]; }

 private:
  AreaBlockWriter writer_;
  std::vector<PlannedBlock> blocks_;  // room for all; the first added_ are planned
  std::vector<Origin> origins_;
  std::size_t added_ = 0;
  std::vector<Note> notes_;
  mutable std::mutex lock_;
  mutable std::condition_variable published_;
  std::size_t blocks_published_ = 0;
  // The threads waiting, and the fewest blocks one of them waits for.
  mutable std::size_t waiting_ = 0;
  mutable std::size_t lowest_wanted_ = SIZE_MAX;
  std::size_t notes_published_ = 0;
  bool finished_ = false;
  std::optional<Fatal> error_;
  bool error_stepping_ = false;
  bool abandoned_ = false;
};

// Names the areas of `placement` in writing order and plans their blocks
// into `plan`, publishing them a few hundred at a time; a notice for each line that
// places no area (unless `flags.quiet_not_found`). An error is kept in the
// plan, not raised: planning ends there.
void PlanBlocks(OrderPlacement& placement, const OptionFlags& flags, BlockPlan& plan,
                const Sharing& sharing = {});

// Writes the planned blocks to `output` in order, as they are planned, with
// the notices where they come, and raises the plan's error, or one that
// writing a block raises, once everything before it is written. Blocks are
// made on several threads. The observer, when there is one, hears of every
// area written; an error ends the run before it hears of the area that raised
// it. Returns early, having written what was planned, when the planning
// thread failed of itself.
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
