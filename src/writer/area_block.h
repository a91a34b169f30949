// One area's block of the control file: its group's template (or the default
// one), the lines its exception block adds, its group's tail (or the default
// one); then the area takes its name and the name steps on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/area.h"
#include "rt/flat_map.h"
#include "rt/line_sink.h"
#include "setup/setup.h"
#include "template/template_expand.h"
#include "writer/block_program.h"
#include "writer/exceptions.h"
#include "writer/name_table.h"

namespace vostel {

// The slot of `group` when it has a block, else the default slot 0. Neither
// having a block is internal error 9 (SEG_OUTPUT).
std::size_t SelectGroupSlot(const SlotSet& kind, unsigned group);

// Writes area blocks and keeps the names already given.
class AreaBlockWriter {
 public:
  AreaBlockWriter(const Setup& setup, const AreaList& areas, LineSink& output);

  // The name that the next written area receives; starts as "1".
  std::string& current_name() { return current_name_; }

  // Writes the block of areas[index] under the current name, with the
  // exception block chosen for it (if any), records the name and steps it. A
  // name already given, in any letter case, ends the run before anything of
  // the area is written; a name that cannot step on ends it after the block.
  void WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception);

 private:
  // How a kind of block (an exception block or none, a template, a tail) is
  // written: from parts that other kinds share, as one program once it has
  // been written often, or line by line (no program: some line's fate
  // depends on the area, or the programs hold their share of memory).
  struct Kind {
    bool has_parts = false;
    std::uint32_t uses = 0;
    ProgramParts parts;
    std::unique_ptr<BlockProgram> whole;
  };
  // The kind, its parts made when it is first met; valid until the next call.
  Kind& KindFor(std::optional<std::size_t> block, std::size_t templ, std::size_t tail);
  // The kept lines of a template (or a tail) under the keys of a key set
  // (0: no block, every line kept), shared by every block with the same keys;
  // null when there is no program. `block` holds the keys of the key set.
  const BlockProgram* KeptLines(std::uint32_t key_set, const PreparedBlock* block, std::size_t slot,
                                bool of_tail);
  // The lines that `block` adds.
  const BlockProgram* AddedLines(std::size_t block);
  // Counts a program's memory; false once the programs hold their share.
  bool Room(const BlockProgram* program);
  // A number for the keys of block b, prepared as `prepared`: the same for
  // blocks whose keys are the same (a block with a key that has a token
  // shares its number with none).
  std::uint32_t KeySet(std::size_t b, const PreparedBlock& prepared);
  // An exception block, prepared when it is first used again.
  const PreparedBlock& Prepared(std::size_t block);
  // The block of an area whose exception block no area used before: the
  // block prepared where the one before was, and kept by nobody, its kept
  // lines taken from the programs of its key set.
  void WriteFirstUse(std::size_t block, std::size_t templ, std::size_t tail,
                     const ExpandContext& context);
  // Template or tail lines: with `program` where there is one and it fits
  // the area, else line by line through the filter of `block`.
  void WriteKept(const BlockProgram* program, const std::vector<CompiledLine>& lines,
                 const PreparedBlock* block, const ExpandContext& context);
  void WriteLineByLine(const std::vector<CompiledLine>& lines, const PreparedBlock* block,
                       const ExpandContext& context);

  const Setup& setup_;
  const AreaList& areas_;
  LineSink& output_;
  using CompiledSlots = std::array<std::vector<CompiledLine>, kSlotCount>;
  CompiledSlots templates_;
  CompiledSlots tails_;
  std::string current_name_ = "1";
  std::string scratch_;  // expanded exception keys
  std::string keys_;     // the keys of a block, to find its key set
  // Blocks are prepared to be kept from their second use on; before that,
  // each where the block before it was. A block is used once it has a key set.
  std::vector<std::unique_ptr<PreparedBlock>> prepared_;
  PreparedBlock first_use_;
  // The kinds met so far, each numbered by its key. A kind is used at once
  // and not kept by reference while another is added.
  FlatMap<std::uint32_t> kind_index_;
  std::vector<Kind> kinds_;
  // Kept lines by key set and slot, and added lines by block: null for none.
  FlatMap<std::unique_ptr<BlockProgram>> kept_;
  std::vector<std::unique_ptr<BlockProgram>> added_;
  std::vector<bool> added_made_;
  // The key set of each block, 0 while not known; key sets by the text of
  // their keys.
  std::vector<std::uint32_t> key_set_of_;
  std::unordered_map<std::string, std::uint32_t> key_sets_;
  std::size_t program_bytes_ = 0;
  NameTable names_;
};

}  // namespace vostel
