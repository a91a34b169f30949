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

AreaBlockWriter::AreaBlockWriter(const Setup& setup, const AreaList& areas, LineSink& output)
    : setup_(setup),
      areas_(areas),
      output_(output),
      prepared_(setup.exceptions.size()),
      added_(setup.exceptions.size()),
      added_made_(setup.exceptions.size()),
      key_set_of_(setup.exceptions.size()),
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
// A kind of block is written from its shared parts until it has been written
// this often; then it gets one program of its own. Most kinds of a setup of
// many exception blocks serve a few areas each, and their programs would only
// copy the template's bytes once more.
constexpr std::uint32_t kUsesBeforeWhole = 4;

}  // namespace

const PreparedBlock& AreaBlockWriter::Prepared(std::size_t block) {
  std::unique_ptr<PreparedBlock>& prepared = prepared_[block];
  if (!prepared) prepared = std::make_unique<PreparedBlock>(PrepareBlock(setup_.exceptions[block]));
  return *prepared;
}

bool AreaBlockWriter::Room(const BlockProgram* program) {
  program_bytes_ += sizeof(BlockProgram) + (program ? program->bytes() : 0);
  return program_bytes_ <= kProgramMemory;
}

std::uint32_t AreaBlockWriter::KeySet(std::size_t b, const PreparedBlock& prepared) {
  std::uint32_t& known = key_set_of_[b];
  if (known != 0) return known;
  keys_.clear();
  for (std::size_t e : prepared.keyed) {
    const PreparedEntry& entry = prepared.entries[e];
    if (entry.key_with_tokens) {
      // Shared with no other block.
      known = static_cast<std::uint32_t>(setup_.exceptions.size() + 1 + b);
      return known;
    }
    keys_ += entry.squeezed_key;
    keys_.push_back('\0');  // a squeezed key holds no NUL: it ends each one
  }
  // Most blocks find their keys known: the text is copied only for a new set.
  if (auto it = key_sets_.find(keys_); it != key_sets_.end()) {
    known = it->second;
  } else {
    known = static_cast<std::uint32_t>(key_sets_.size() + 1);
    key_sets_.emplace(keys_, known);
  }
  return known;
}

const BlockProgram* AreaBlockWriter::KeptLines(std::uint32_t key_set, const PreparedBlock* block,
                                               std::size_t slot, bool of_tail) {
  const std::uint64_t key = (std::uint64_t{key_set} * kSlotCount + slot) * 2 + (of_tail ? 1 : 0);
  if (const auto* known = kept_.Find(key)) return known->get();
  const std::vector<CompiledLine>& lines = of_tail ? tails_[slot] : templates_[slot];
  std::optional<BlockProgram> kept = BlockProgram::OfLines(lines, block);
  std::unique_ptr<BlockProgram>& made = kept_[key];
  if (kept && Room(&*kept)) made = std::make_unique<BlockProgram>(std::move(*kept));
  return made.get();
}

const BlockProgram* AreaBlockWriter::AddedLines(std::size_t block) {
  if (!added_made_[block]) {
    added_made_[block] = true;
    std::optional<BlockProgram> added = BlockProgram::OfAddedLines(Prepared(block));
    if (added && Room(&*added)) added_[block] = std::make_unique<BlockProgram>(std::move(*added));
  }
  return added_[block].get();
}

AreaBlockWriter::Kind& AreaBlockWriter::KindFor(std::optional<std::size_t> block, std::size_t templ,
                                                std::size_t tail) {
  const std::uint64_t key =
      ((block ? std::uint64_t{*block} + 1 : 0) * kSlotCount + templ) * kSlotCount + tail;
  if (const std::uint32_t* known = kind_index_.Find(key)) return kinds_[*known];
  kind_index_[key] = static_cast<std::uint32_t>(kinds_.size());
  Kind& kind = kinds_.emplace_back();
  if (program_bytes_ > kProgramMemory) return kind;
  const PreparedBlock* prepared = block ? &Prepared(*block) : nullptr;
  const std::uint32_t key_set = block ? KeySet(*block, *prepared) : 0;
  const BlockProgram* kept_template = KeptLines(key_set, prepared, templ, false);
  const BlockProgram* added = block ? AddedLines(*block) : nullptr;
  const BlockProgram* kept_tail = KeptLines(key_set, prepared, tail, true);
  kind.has_parts = kept_template && kept_tail && (!block || added);
  if (kind.has_parts) kind.parts = ProgramParts(kept_template, added, kept_tail);
  return kind;
}

void AreaBlockWriter::WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception) {
  const AreaRec& area = areas_[index];
  const std::size_t templ = SelectGroupSlot(setup_.templates, area.group);
  const std::size_t tail = SelectGroupSlot(setup_.tails, area.group);
  // The name is taken at once: a run that fails while writing the block
  // ends without looking at the names again.
  if (std::optional<std::size_t> held = names_.Claim(current_name_, index)) {
    FatalError("area name %s [%s] already used in [%s]", current_name_, area.tag,
               areas_[*held].tag);
  }
  ExpandContext context{area, setup_.access, current_name_};
  if (exception && key_set_of_[*exception] == 0) {
    // Most blocks of a setup of many serve one area each: nothing of such a
    // block is kept for later. Its first use gives it its key set.
    WriteFirstUse(*exception, templ, tail, context);
    UpdateAreaName(current_name_);
    return;
  }
  Kind& kind = KindFor(exception, templ, tail);
  char* room = nullptr;
  if (!kind.whole && kind.has_parts && ++kind.uses >= kUsesBeforeWhole &&
      program_bytes_ <= kProgramMemory) {
    kind.whole = std::make_unique<BlockProgram>(kind.parts.Joined());
    Room(kind.whole.get());
  }
  if (kind.whole) {
    if (kind.whole->Fits(area)) room = output_.BytesRoom(kind.whole->Bound(context));
    if (room) {
      output_.CommitBytes(static_cast<std::size_t>(kind.whole->Run(context, room) - room));
    }
  } else if (kind.has_parts) {
    if (kind.parts.Fits(area)) room = output_.BytesRoom(kind.parts.Bound(context));
    if (room) output_.CommitBytes(static_cast<std::size_t>(kind.parts.Run(context, room) - room));
  }
  if (!room) {
    const PreparedBlock* block = exception ? &Prepared(*exception) : nullptr;
    WriteLineByLine(templates_[templ], block, context);
    if (block) WriteExceptionLines(*block, context, output_);
    WriteLineByLine(tails_[tail], block, context);
  }
  UpdateAreaName(current_name_);
}

void AreaBlockWriter::WriteFirstUse(std::size_t block, std::size_t templ, std::size_t tail,
                                    const ExpandContext& context) {
  PrepareBlockInto(setup_.exceptions[block], first_use_);
  const std::uint32_t key_set = KeySet(block, first_use_);
  // The kept lines of a key set that no other block shares (a key with a
  // token) are not worth a program: they are filtered line by line.
  const bool shared = key_set <= setup_.exceptions.size();
  const BlockProgram* kept_template =
      shared ? KeptLines(key_set, &first_use_, templ, false) : nullptr;
  const BlockProgram* kept_tail = shared ? KeptLines(key_set, &first_use_, tail, true) : nullptr;
  // Each part gives the bytes that writing it line by line gives, so that
  // the parts may be written each its own way.
  WriteKept(kept_template, templates_[templ], &first_use_, context);
  WriteExceptionLines(first_use_, context, output_);
  WriteKept(kept_tail, tails_[tail], &first_use_, context);
}

void AreaBlockWriter::WriteKept(const BlockProgram* program, const std::vector<CompiledLine>& lines,
                                const PreparedBlock* block, const ExpandContext& context) {
  char* room = nullptr;
  if (program && program->Fits(context.area)) room = output_.BytesRoom(program->Bound(context));
  if (room) {
    output_.CommitBytes(static_cast<std::size_t>(program->Run(context, room) - room));
  } else {
    WriteLineByLine(lines, block, context);
  }
}

void AreaBlockWriter::WriteLineByLine(const std::vector<CompiledLine>& lines,
                                      const PreparedBlock* block, const ExpandContext& context) {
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
}

}  // namespace vostel
