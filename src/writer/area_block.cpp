#include "writer/area_block.h"

#include <algorithm>
#include <mutex>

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

// A kind of block, and its program once made.
struct PlannedBlock::Kind {
  std::uint32_t exception;
  std::uint8_t templ;
  std::uint8_t tail;
  mutable std::once_flag made;
  mutable std::unique_ptr<BlockProgram> program;
};

struct AreaBlockWriter::Prepared {
  std::once_flag made;
  std::optional<PreparedBlock> block;
};

AreaBlockWriter::AreaBlockWriter(const Setup& setup, const AreaList& areas, std::size_t expected)
    : setup_(setup),
      areas_(areas),
      names_(expected),
      prepared_(std::make_unique<Prepared[]>(setup.exceptions.size())) {
  auto compile = [](const SlotSet& kind, CompiledSlots& compiled) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      if (!kind.slots[slot]) continue;
      for (const std::string& line : kind.slots[slot]->strings()) compiled[slot].emplace_back(line);
    }
  };
  compile(setup.templates, templates_);
  compile(setup.tails, tails_);
}

AreaBlockWriter::~AreaBlockWriter() = default;

namespace {

// Programs are a shortcut: once they hold this much memory, further kinds of
// block are written line by line.
constexpr std::size_t kProgramMemory = std::size_t{8} << 20;

}  // namespace

const BlockProgram* AreaBlockWriter::ProgramOf(const PlannedBlock::Kind& kind) const {
  std::call_once(kind.made, [&] {
    if (program_bytes_.load(std::memory_order_relaxed) > kProgramMemory) return;
    const PreparedBlock* block =
        kind.exception == PlannedBlock::kNone ? nullptr : &PreparedOf(kind.exception);
    std::optional<BlockProgram> program =
        BlockProgram::Build(templates_[kind.templ], block, tails_[kind.tail]);
    program_bytes_.fetch_add(sizeof(BlockProgram) + (program ? program->bytes() : 0),
                             std::memory_order_relaxed);
    if (program) kind.program = std::make_unique<BlockProgram>(std::move(*program));
  });
  return kind.program.get();
}

const PreparedBlock& AreaBlockWriter::PreparedOf(std::size_t exception) const {
  Prepared& prepared = prepared_[exception];
  std::call_once(prepared.made,
                 [&] { prepared.block.emplace(PrepareBlock(setup_.exceptions[exception])); });
  return *prepared.block;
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
  const std::uint64_t exception = block ? std::uint64_t{*block} + 1 : 0;
  const std::uint64_t key = (exception * kSlotCount + templ) * kSlotCount + tail;
  const PlannedBlock::Kind*& kind = kind_of_[key];
  if (kind == nullptr) {
    PlannedBlock::Kind& fresh = kinds_.emplace_back();
    fresh.exception = planned.exception;
    fresh.templ = planned.templ;
    fresh.tail = planned.tail;
    kind = &fresh;
  }
  planned.kind = kind;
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
  const BlockProgram* program = ProgramOf(*planned.kind);
  char* room = nullptr;
  if (program && program->Fits(area)) room = output.BytesRoom(program->Bound(context));
  if (room) {
    output.CommitBytes(static_cast<std::size_t>(program->Run(context, room) - room));
    return;
  }
  const PreparedBlock* block = nullptr;
  if (planned.exception != PlannedBlock::kNone) block = &PreparedOf(planned.exception);
  WriteLineByLine(templates_[planned.templ], block, tails_[planned.tail], context, output, scratch);
}

void AreaBlockWriter::WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception,
                                     LineSink& output) {
  const PlannedBlock planned = Plan(index, areas_[index].group, exception);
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
