#include "writer/block_plan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rt/memory_sink.h"
#include "rt/parallel.h"

namespace vostel {

BlockPlan::BlockPlan(const Setup& setup, const AreaList& areas, std::size_t blocks,
                     std::size_t notes)
    : writer_(setup, areas, blocks) {
  // The memory is touched here, before the planning and the writing begin
  // and while they take memory of their own.
  blocks_.resize(blocks);
  origins_.resize(blocks);
  notes_.reserve(notes);
}

void BlockPlan::Add(const PlannedBlock& block, const Origin& origin) {
  // Within the room made at the start: the blocks published never move.
  if (added_ == blocks_.size()) InternalError(9, "SEG_OUTPUT");
  blocks_[added_] = block;
  origins_[added_] = origin;
  ++added_;
}

void BlockPlan::AddNote(std::string_view line) {
  if (notes_.size() == notes_.capacity()) InternalError(9, "SEG_OUTPUT");
  notes_.push_back(Note{added_, line});
}

void BlockPlan::Publish() {
  bool wanted = false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    blocks_published_ = added_;
    notes_published_ = notes_.size();
    wanted = waiting_ != 0 && blocks_published_ >= lowest_wanted_;
  }
  // Threads are woken only when one of them has what it waits for.
  if (wanted) published_.notify_all();
}

void BlockPlan::Finish(std::optional<Fatal> error, bool stepping, bool abandoned) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    error_ = std::move(error);
    error_stepping_ = stepping;
    abandoned_ = abandoned;
    blocks_published_ = added_;
    notes_published_ = notes_.size();
    finished_ = true;
  }
  published_.notify_all();
}

std::size_t BlockPlan::WaitFor(std::size_t count) const {
  std::unique_lock<std::mutex> hold(lock_);
  while (!finished_ && blocks_published_ < count) {
    ++waiting_;
    lowest_wanted_ = std::min(lowest_wanted_, count);
    published_.wait(hold);
    if (--waiting_ == 0) lowest_wanted_ = SIZE_MAX;
  }
  return blocks_published_;
}

std::size_t BlockPlan::final_count() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return finished_ ? blocks_published_ : blocks_.size();
}

std::size_t BlockPlan::notes_published() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return notes_published_;
}

void PlanBlocks(OrderPlacement& placement, const OptionFlags& flags, BlockPlan& plan,
                const Sharing& sharing) {
  std::vector<OrderLine>& lines = placement.lines;
  const std::vector<OrderPlacement::Placed>& order = placement.order;
  const std::vector<std::uint32_t>& starts = placement.starts;
  AreaBlockWriter& writer = plan.writer();
  const std::size_t publish_every = std::max<std::size_t>(sharing.blocks_per_publish, 1);
  std::size_t unpublished = 0;
  bool stepping = false;
  try {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].name_only) continue;
      for (std::uint32_t p = starts[i]; p < starts[i + 1]; ++p) {
        const OrderPlacement::Placed& placed = order[p];
        OrderLine& naming_line = lines[placed.naming_line];
        std::optional<std::string_view> candidate = TakeOrderName(naming_line);
        if (candidate) writer.current_name() = std::string(*candidate);
        std::optional<std::size_t> exception;
        if (placed.exception != OrderPlacement::kNoException) exception = placed.exception;
        plan.Add(writer.Plan(placed.area, placed.group, exception),
                 BlockPlan::Origin{static_cast<std::uint32_t>(i),
                                   candidate ? placed.naming_line : BlockPlan::kNone});
        // The name steps on once the block is written: an error there comes
        // after the block.
        stepping = true;
        writer.StepName();
        stepping = false;
        if (candidate) naming_line.used = true;
        if (++unpublished == publish_every) {
          plan.Publish();
          unpublished = 0;
        }
      }
      if (starts[i] == starts[i + 1] && !flags.quiet_not_found) {
        plan.AddNote(lines[i].text);
      }
    }
  } catch (const Fatal& error) {
    plan.Finish(error, stepping);
    return;
  }
  plan.Finish(std::nullopt, false);
}

namespace {

// Blocks made one part at a time, on some thread, and kept until written.
struct MadePart {
  MemorySink bytes;
  std::vector<std::size_t> ends;  // where each block made ends in `bytes`
  std::optional<Fatal> error;     // raised while making the block after the last one made
};

// Copies made bytes to the output in pieces that it has room for.
void CopyBytes(std::string_view bytes, LineSink& output) {
  constexpr std::size_t kPiece = std::size_t{1} << 15;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kPiece);
    char* room = output.BytesRoom(n);
    if (room == nullptr) InternalError(9, "SEG_OUTPUT");
    std::memcpy(room, bytes.data(), n);
    output.CommitBytes(n);
    bytes.remove_prefix(n);
  }
}

}  // namespace

void WritePlannedBlocks(const BlockPlan& plan, Console& console, LineSink& output,
                        WrittenAreaObserver* observer, const Sharing& sharing) {
  const AreaBlockWriter& writer = plan.writer();
  std::size_t next_note = 0;
  // The notices that come before block `block`; those published are all there
  // are up to the blocks published.
  auto notes_before = [&](std::size_t block) {
    const std::size_t published = plan.notes_published();
    for (; next_note < published && plan.note(next_note).before_block == block; ++next_note) {
      console.Out("* area mask [%s] declared in order but not found\n", plan.note(next_note).line);
    }
  };
  auto next_note_at = [&]() -> std::size_t {
    const std::size_t published = plan.notes_published();
    return next_note < published ? plan.note(next_note).before_block : SIZE_MAX;
  };
  constexpr std::size_t kRecordsAhead = 16;
  constexpr std::size_t kStringsAhead = 8;
  // Making a block costs much less than writing it out: a few threads make
  // enough, a few parts ahead of the writing; and for few blocks starting them
  // would cost more than they save.
  constexpr std::size_t kMostMakers = 4;
  const std::size_t makers =
      plan.final_count() < sharing.fewest_blocks_for_makers
          ? 1
          : std::clamp<std::size_t>(sharing.workers > 1 ? sharing.workers - 1 : 1, 1, kMostMakers);
  const std::size_t ahead = 2 * makers;
  std::vector<MadePart> made(ahead);
  ForEachPartInOrder(
      plan.final_count(), sharing.blocks_per_part, makers, ahead,
      [&](std::size_t slot, std::size_t begin, std::size_t end) {
        MadePart& part = made[slot];
        part.bytes.clear();
        part.ends.clear();
        part.error.reset();
        end = std::min(end, plan.WaitFor(end));
        std::string scratch;
        for (std::size_t b = begin; b < end; ++b) {
          // The areas are visited out of file order: their records and
          // strings are asked for a few areas ahead.
          if (b + kRecordsAhead < end) writer.PrefetchRecord(plan.block(b + kRecordsAhead));
          if (b + kStringsAhead < end) writer.PrefetchStrings(plan.block(b + kStringsAhead));
          try {
            writer.Write(plan.block(b), part.bytes, scratch);
          } catch (const Fatal& error) {
            part.error = error;
            return;
          }
          part.ends.push_back(part.bytes.size());
        }
      },
      [&](std::size_t slot, std::size_t begin, std::size_t /*end*/) {
        const MadePart& part = made[slot];
        const std::string_view bytes = part.bytes.bytes();
        const std::size_t count = part.ends.size();
        if (count == 0 && !part.error) return;  // past the last block planned
        notes_before(begin);
        // Without an observer and without a notice between its blocks, the
        // part is copied in one piece: the bytes of a block that failed too.
        const std::size_t last_inner = part.error ? begin + count : begin + count - 1;
        if (observer == nullptr && next_note_at() > last_inner) {
          CopyBytes(bytes, output);
          if (part.error) throw *part.error;
          return;
        }
        std::size_t written = 0;  // of `bytes`
        for (std::size_t k = 0; k < count; ++k) {
          notes_before(begin + k);
          CopyBytes(bytes.substr(written, part.ends[k] - written), output);
          written = part.ends[k];
          if (observer == nullptr) continue;
          // An area whose name failed to step on is not heard of.
          if (begin + k + 1 == plan.final_count() && plan.error() && plan.error_stepping()) {
            continue;
          }
          const PlannedBlock& planned = plan.block(begin + k);
          const BlockPlan::Origin& origin = plan.origin(begin + k);
          std::optional<std::size_t> name_line;
          if (origin.name_line != BlockPlan::kNone) name_line = origin.name_line;
          std::optional<std::size_t> exception;
          if (planned.exception != PlannedBlock::kNone) exception = planned.exception;
          observer->Written(WrittenArea{planned.area, origin.placing_line, name_line,
                                        planned.name_view(), exception});
        }
        if (part.error) {
          // What the failing block wrote before the error stays written.
          notes_before(begin + count);
          CopyBytes(bytes.substr(written), output);
          throw *part.error;
        }
      });
  plan.WaitFor(SIZE_MAX);
  if (plan.abandoned()) return;
  notes_before(plan.final_count());
  if (plan.error()) throw *plan.error();
}

}  // namespace vostel
