/*
 * Writes one area's block by the faster of two routes. The constructor compiles the template and
 * tail lines once; WriteAreaBlock then picks the slots, claims the name and runs a cached program
 * for that mix of template, exception and tail. When there is no program, it does not fit the area
 * or the output gives no room, the lines are expanded and filtered one at a time. The name steps
 * on last, so both routes see the same name.
 */
#include "writer/area_block.h"

#include "base/fatal.h"
#include "template/template_expand.h"
#include "writer/area_name.h"
#include "writer/exceptions.h"

namespace vostel {

// Group 3 looks in slot 4, since slot 0 is the default; a group past the last slot also falls back
// to it.
std::size_t SelectGroupSlot(const SlotSet& kind, unsigned group) {
  std::size_t slot = group + 1u;
  if (slot >= kind.slots.size() || !kind.slots[slot]) slot = 0;
  if (!kind.slots[slot]) InternalError(9, "SEG_OUTPUT");
  return slot;
}

// prepared_ gets its full size here and is not resized later, so references handed out by Prepared
// stay valid.
AreaBlockWriter::AreaBlockWriter(const Setup& setup, const AreaList& areas, LineSink& output)
    : setup_(setup),
      areas_(areas),
      output_(output),
      prepared_(setup.exceptions.size()),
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

namespace {

// Programs are a shortcut: past this much memory, further kinds of block are
// written line by line.
constexpr std::size_t kProgramMemory = std::size_t{8} << 20;

}  // namespace

const PreparedBlock& AreaBlockWriter::Prepared(std::size_t block) {
  std::optional<PreparedBlock>& prepared = prepared_[block];
  if (!prepared) prepared = PrepareBlock(setup_.exceptions[block]);
  return *prepared;
}

const BlockProgram* AreaBlockWriter::ProgramFor(std::optional<std::size_t> block, std::size_t templ,
                                                std::size_t tail) {
  // Packs the three choices as digits in base kSlotCount. The block is shifted by one so that 0
  // means no exception: with S slots, block 0, template 2 and tail 1 give (S + 2) * S + 1.
  const std::uint64_t key =
      ((block ? std::uint64_t{*block} + 1 : 0) * kSlotCount + templ) * kSlotCount + tail;
  if (const auto* known = programs_.Find(key)) return known->get();
  // Tested before building, so the last program may pass the limit. Kinds already known are still
  // found above.
  if (program_bytes_ > kProgramMemory) return nullptr;
  std::optional<BlockProgram> program =
      BlockProgram::Build(templates_[templ], block ? &Prepared(*block) : nullptr, tails_[tail]);
  // The entry is made even when no program was built; its null pointer stops the kind from being
  // tried again.
  std::unique_ptr<BlockProgram>& known = programs_[key];
  program_bytes_ += sizeof(BlockProgram) + (program ? program->bytes() : 0);
  if (program) known = std::make_unique<BlockProgram>(std::move(*program));
  return known.get();
}

void AreaBlockWriter::WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception) {
  const AreaRec& area = areas_[index];
  // Both slots are chosen before the name is claimed, so a missing default block fails first.
  const std::size_t templ = SelectGroupSlot(setup_.templates, area.group);
  const std::size_t tail = SelectGroupSlot(setup_.tails, area.group);
  // The name is taken at once: a run that fails while writing the block
  // ends without looking at the names again.
  if (std::optional<std::size_t> held = names_.Claim(current_name_, index)) {
    FatalError("area name %s [%s] already used in [%s]", current_name_, area.tag,
               areas_[*held].tag);
  }
  ExpandContext context{area, setup_.access, current_name_};
  const BlockProgram* program = ProgramFor(exception, templ, tail);
  char* room = nullptr;
  // The bound must be reserved before running, as the program writes straight into the room; only
  // the bytes really used are committed.
  if (program && program->Fits(area)) room = output_.BytesRoom(program->Bound(context));
  if (room) {
    output_.CommitBytes(static_cast<std::size_t>(program->Run(context, room) - room));
  } else {
    WriteLineByLine(templates_[templ], exception ? &Prepared(*exception) : nullptr, tails_[tail],
                    context);
  }
  UpdateAreaName(current_name_);
}

void AreaBlockWriter::WriteLineByLine(const std::vector<CompiledLine>& templ,
                                      const PreparedBlock* block,
                                      const std::vector<CompiledLine>& tail,
                                      const ExpandContext& context) {
  auto write_lines = [&](const std::vector<CompiledLine>& lines) {
    for (const CompiledLine& line : lines) {
      if (const std::string* literal = line.literal()) {
        // A true result drops the line. The filter sees the finished text, and it applies to the
        // tail as well as the template.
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
  // The exception's own lines go between template and tail and do not pass through the filter
  // above.
  if (block) WriteExceptionLines(*block, context, output_, scratch_);
  write_lines(tail);
}

}  // namespace vostel
