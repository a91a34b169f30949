// The blocks of the control file planned before they are written, and the
// writing of them: the plan grows on one thread while others make its
// blocks into memory and the calling thread writes them in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "base/fatal.h"
#include "base/option_flags.h"
#include "rt/console.h"
#include "rt/line_sink.h"
#include "setup/setup.h"
#include "writer/area_block.h"
#include "writer/order_resolver.h"

namespace vostel {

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

}  // namespace vostel
