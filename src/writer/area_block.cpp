#include "writer/area_block.h"

#include <algorithm>

#include "base/fatal.h"
#include "rt/parallel.h"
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

constexpr std::size_t kProgramMemory = std::size_t{8} << 20;

}  // namespace

void AreaBlockWriter::MakePrograms(std::vector<PlannedBlock>& blocks, std::size_t workers) {
  // The kinds met here for the first time, in the order they are met, and
  // the exception blocks that they are the first to use.
  struct Kind {
    std::uint32_t exception;
    std::uint8_t templ;
    std::uint8_t tail;
  };
  std::vector<Kind> fresh;
  std::vector<std::uint32_t> fresh_exceptions;
  std::vector<std::uint32_t> kind_of_block(blocks.size());
  const std::size_t known = programs_.size();
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const PlannedBlock& planned = blocks[b];
    const std::uint64_t exception =
        planned.exception == PlannedBlock::kNone ? 0 : std::uint64_t{planned.exception} + 1;
    const std::uint64_t key = (exception * kSlotCount + planned.templ) * kSlotCount + planned.tail;
    if (const std::uint32_t* kind = kind_of_.Find(key)) {
      kind_of_block[b] = *kind;
      continue;
    }
    const auto kind = static_cast<std::uint32_t>(known + fresh.size());
    kind_of_[key] = kind;
    kind_of_block[b] = kind;
    fresh.push_back(Kind{planned.exception, planned.templ, planned.tail});
    if (planned.exception != PlannedBlock::kNone && !prepared_[planned.exception]) {
      prepared_[planned.exception].emplace();
      fresh_exceptions.push_back(planned.exception);
    }
  }
  ForEachPart(fresh_exceptions.size(), 64, workers,
              [&](std::size_t /*worker*/, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                  const std::uint32_t e = fresh_exceptions[k];
                  prepared_[e] = PrepareBlock(setup_.exceptions[e]);
                }
              });
  // Programs are a shortcut: once they hold this much memory, further kinds
  // of block are written line by line. They are made a batch at a time, and
  // kept in the order their kinds were met as long as there is memory for them.
  constexpr std::size_t kBatch = 1024;
  programs_.resize(known + fresh.size());
  for (std::size_t first = 0; first < fresh.size() && program_bytes_ <= kProgramMemory;
       first += kBatch) {
    const std::size_t last = std::min(fresh.size(), first + kBatch);
    std::vector<std::optional<BlockProgram>> made(last - first);
    ForEachPart(last - first, 16, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        const Kind& kind = fresh[first + k];
        const PreparedBlock* block =
            kind.exception == PlannedBlock::kNone ? nullptr : &*prepared_[kind.exception];
        made[k] = BlockProgram::Build(templates_[kind.templ], block, tails_[kind.tail]);
      }
    });
    for (std::size_t k = 0; k < made.size() && program_bytes_ <= kProgramMemory; ++k) {
      program_bytes_ += sizeof(BlockProgram) + (made[k] ? made[k]->bytes() : 0);
      if (made[k])
        programs_[known + first + k] = std::make_unique<BlockProgram>(std::move(*made[k]));
    }
  }
  for (std::size_t b = 0; b < blocks.size(); ++b)
    blocks[b].program = programs_[kind_of_block[b]].get();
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
  planned.program = nullptr;  // see MakePrograms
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
  std::vector<PlannedBlock> planned = {Plan(index, areas_[index].group, exception)};
  MakePrograms(planned, 1);
  std::string scratch;
  Write(planned[0], output, scratch);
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
