#include "writer/area_block.h"

#include <algorithm>

#include "base/fatal.h"
#include "rt/prefetch.h"
#include "template/template_expand.h"
#include "writer/area_name.h"
#include "writer/exceptions.h"

namespace vostel {

std::size_t SelectGroupSlot(const SlotSet& kind, unsigned group) {
  std::size_t slot = group + 1u;
  if (slot >= kind.slots.size() || !kind.slots[slot]) slot = 0;
  if (!kind.slots[slot]) InternalError(9, "SEG_OUTPUT");
  return slot;
}

AreaBlockWriter::AreaBlockWriter(const Setup& setup, const AreaList& areas)
    : setup_(setup), areas_(areas), prepared_(setup.exceptions.size()), names_(areas.size()) {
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

const BlockProgram* AreaBlockWriter::ProgramFor(std::optional<std::size_t> block, std::size_t templ,
                                                std::size_t tail) {
  std::uint64_t key = ((block ? *block + 1 : 0) * kSlotCount + templ) * kSlotCount + tail;
  if (const auto* known = programs_.Find(key)) return known->get();
  if (program_bytes_ > kProgramMemory) return nullptr;
  std::optional<BlockProgram> program =
      BlockProgram::Build(templates_[templ], block ? &Prepared(*block) : nullptr, tails_[tail]);
  std::unique_ptr<BlockProgram>& known = programs_[key];
  program_bytes_ += sizeof(BlockProgram) + (program ? program->bytes() : 0);
  if (program) known = std::make_unique<BlockProgram>(std::move(*program));
  return known.get();
}

const PreparedBlock& AreaBlockWriter::Prepared(std::size_t block) {
  std::optional<PreparedBlock>& prepared = prepared_[block];
  if (!prepared) prepared = PrepareBlock(setup_.exceptions[block]);
  return *prepared;
}

PlannedBlock AreaBlockWriter::Plan(std::size_t index, unsigned group,
                                   std::optional<std::size_t> block) {
  // The area's record is not read here: the areas come out of file order.
  std::size_t templ = SelectGroupSlot(setup_.templates, group);
  std::size_t tail = SelectGroupSlot(setup_.tails, group);
  // The name is taken at once: a run that fails while writing the block
  // ends without looking at the names again.
  if (std::optional<std::size_t> held = names_.Claim(current_name_, index)) {
    FatalError("area name %s [%s] already used in [%s]", current_name_, areas_[index].tag,
               areas_[*held].tag);
  }
  PlannedBlock planned{};
  planned.area = static_cast<std::uint32_t>(index);
  planned.exception = block ? static_cast<std::uint32_t>(*block) : PlannedBlock::kNone;
  planned.templ = static_cast<std::uint8_t>(templ);
  planned.tail = static_cast<std::uint8_t>(tail);
  // A name is at most kAreaNameMax bytes: a longer one is refused before it is taken.
  if (current_name_.size() > planned.name.size()) InternalError(5, "PlannedBlock: name too long");
  planned.name_size = static_cast<std::uint8_t>(current_name_.size());
  std::copy(current_name_.begin(), current_name_.end(), planned.name.begin());
  planned.program = ProgramFor(block, templ, tail);
  if (block && !planned.program) Prepared(*block);
  return planned;
}

void AreaBlockWriter::PrefetchRecord(const PlannedBlock& planned) const {
  const AreaRec* record = &areas_[planned.area];
  Prefetch(record);
  Prefetch(reinterpret_cast<const char*>(record + 1) - 1);
}

void AreaBlockWriter::PrefetchStrings(const PlannedBlock& planned) const {
  const AreaRec& area = areas_[planned.area];
  Prefetch(area.tag.data());
  Prefetch(area.desc.data());
}

void AreaBlockWriter::StepName() { UpdateAreaName(current_name_); }

void AreaBlockWriter::Write(const PlannedBlock& planned, LineSink& output,
                            std::string& scratch) const {
  const AreaRec& area = areas_[planned.area];
  ExpandContext context{area, setup_.access, planned.name_view()};
  const BlockProgram* program = planned.program;
  char* room = nullptr;
  if (program && program->Fits(area)) room = output.BytesRoom(program->Bound(context));
  if (room) {
    output.CommitBytes(static_cast<std::size_t>(program->Run(context, room) - room));
    return;
  }
  const PreparedBlock* block = nullptr;
  if (planned.exception != PlannedBlock::kNone) block = &*prepared_[planned.exception];
  WriteLineByLine(templates_[planned.templ], block, tails_[planned.tail], context, output, scratch);
}

void AreaBlockWriter::WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception,
                                     LineSink& output) {
  PlannedBlock planned = Plan(index, areas_[index].group, exception);
  std::string scratch;
  Write(planned, output, scratch);
  StepName();
}

void AreaBlockWriter::WriteLineByLine(const std::vector<CompiledLine>& templ,
                                      const PreparedBlock* block,
                                      const std::vector<CompiledLine>& tail,
                                      const ExpandContext& context, LineSink& output,
                                      std::string& scratch) const {
  auto write_lines = [&](const std::vector<CompiledLine>& lines) {
    for (const CompiledLine& line : lines) {
      if (const std::string* literal = line.literal()) {
        if (block && FilterExpandedLine(*block, *literal, context, scratch)) continue;
        output.WriteLine(*literal);
        continue;
      }
      // The line is built where the output will hold it; a suppressed one is
      // simply not committed.
      char* room = output.LineRoom(line.Bound(context));
      std::size_t length = static_cast<std::size_t>(line.ExpandTo(context, room) - room);
      if (block && FilterExpandedLine(*block, std::string_view(room, length), context, scratch)) {
        continue;
      }
      output.CommitLine(length);
    }
  };
  write_lines(templ);
  if (block) WriteExceptionLines(*block, context, output, scratch);
  write_lines(tail);
}

}  // namespace vostel
