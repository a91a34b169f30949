#include "writer/area_block.h"

#include "driver/fatal.h"
#include "writer/area_name.h"
#include "writer/exceptions.h"
#include "writer/template_expand.h"

namespace vostel {

std::size_t SelectGroupSlot(const SlotSet& kind, unsigned group) {
  std::size_t slot = group + 1u;
  if (slot >= kind.slots.size() || !kind.slots[slot]) slot = 0;
  if (!kind.slots[slot]) InternalError(9, "SEG_OUTPUT");
  return slot;
}

AreaBlockWriter::AreaBlockWriter(const Setup& setup, const AreaList& areas, LineSink& output)
    : setup_(setup),
      areas_(areas),
      output_(output),
      exceptions_(setup.exceptions),
      names_(areas.size()) {
  auto compile = [](const SlotSet& kind, CompiledSlots& compiled) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      if (!kind.slots[slot]) continue;
      for (const std::string& line : kind.slots[slot]->strings()) compiled[slot].emplace_back(line);
    }
  };
  compile(setup.templates, templates_);
  compile(setup.tails, tails_);
}

void AreaBlockWriter::WriteAreaBlock(std::size_t index) {
  const AreaRec& area = areas_[index];
  const std::vector<CompiledLine>& templ =
      templates_[SelectGroupSlot(setup_.templates, area.group)];
  const std::vector<CompiledLine>& tail = tails_[SelectGroupSlot(setup_.tails, area.group)];
  if (std::optional<std::size_t> held = names_.Find(current_name_)) {
    FatalError("area name %s [%s] already used in [%s]", current_name_, area.tag,
               areas_[*held].tag);
  }
  const PreparedBlock* block = exceptions_.Select(area.tag);
  ExpandContext context{area, setup_.access, current_name_};
  auto write_lines = [&](const std::vector<CompiledLine>& lines) {
    for (const CompiledLine& line : lines) {
      if (const std::string* literal = line.literal()) {
        if (block && FilterExpandedLine(*block, *literal, context, scratch_)) continue;
        output_.WriteLine(*literal);
        continue;
      }
      // The line is built where the output will hold it; a suppressed one is
      // simply not committed.
      char* room = output_.LineRoom(line.Bound(context));
      std::size_t length = static_cast<std::size_t>(line.ExpandTo(context, room) - room);
      if (block && FilterExpandedLine(*block, std::string_view(room, length), context, scratch_)) {
        continue;
      }
      output_.CommitLine(length);
    }
  };
  write_lines(templ);
  if (block) WriteExceptionLines(*block, context, output_, scratch_);
  write_lines(tail);
  names_.Insert(current_name_, index);
  UpdateAreaName(current_name_);
}

}  // namespace vostel
