// One area's block of the control file: its group's template (or the default
// one), the lines its exception block adds, its group's tail (or the default
// one); the area takes its name, and the name steps on.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "base/limits.h"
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

class AreaBlockWriter;

// One area's block as planned before it is written: which area, under which
// name, with which template, tail and exception block.
struct PlannedBlock {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Kind;  // of the writer's
  std::uint32_t area;
  std::uint32_t exception;  // index into the setup's exception blocks, or kNone
  std::uint8_t templ;
  std::uint8_t tail;
  std::uint8_t name_size;
  std::array<char, kAreaNameMax> name;  // the Maximus name it receives
  const Kind* kind;                     // its exception block, template and tail
  std::string_view name_view() const { return std::string_view(name.data(), name_size); }
};

// Plans area blocks one after the other on one thread, keeping the names
// already given, and writes planned blocks on any thread: each kind of block
// (exception block, template and tail) is worked out into a program when a
// block of it is first written, once, whichever thread writes it.
class AreaBlockWriter {
 public:
  // For `areas`, which may still be being read and comes to hold about
  // `expected` areas.
  AreaBlockWriter(const Setup& setup, const AreaList& areas, std::size_t expected);
  ~AreaBlockWriter();
  AreaBlockWriter(const AreaBlockWriter&) = delete;
  AreaBlockWriter& operator=(const AreaBlockWriter&) = delete;

  // The name that the next planned area receives; starts as "1".
  std::string& current_name() { return current_name_; }

  // Plans the block of areas[index], whose group is `group`, under the
  // current name, with the exception block chosen for it (if any), and
  // records the name. A name already given, in any letter case, ends the run
  // before anything of the area is written. The name steps on by StepName.
  PlannedBlock Plan(std::size_t index, unsigned group, std::optional<std::size_t> exception);
  // Steps the current name on, after the block planned last is written.
  void StepName();

  // Writes a planned block to `output`; `scratch` receives expanded keys.
  void Write(const PlannedBlock& planned, LineSink& output, std::string& scratch) const;

  // Asks for the memory that writing the block will read: its area's record,
  // and, once that has come, the area's strings.
  void PrefetchRecord(const PlannedBlock& planned) const;
  void PrefetchStrings(const PlannedBlock& planned) const;

  // Plans and writes the block of areas[index] and steps the name.
  void WriteAreaBlock(std::size_t index, std::optional<std::size_t> exception, LineSink& output);

 private:
  struct Prepared;
  // The program of a kind, made when first asked for; null when the kind has
  // none or the programs already hold their share of memory.
  const BlockProgram* ProgramOf(const PlannedBlock::Kind& kind) const;
  // An exception block, prepared when it is first asked for.
  const PreparedBlock& PreparedOf(std::size_t exception) const;
  void WriteLineByLine(const std::vector<CompiledLine>& templ, const PreparedBlock* block,
                       const std::vector<CompiledLine>& tail, const ExpandContext& context,
                       LineSink& output, std::string& scratch) const;

  const Setup& setup_;
  const AreaList& areas_;
  using CompiledSlots = std::array<std::vector<CompiledLine>, kSlotCount>;
  CompiledSlots templates_;
  CompiledSlots tails_;
  std::string current_name_ = "1";
  NameTable names_;
  // The kinds met in planning (they never move), by exception block,
  // template and tail; the prepared exception blocks; and the memory that the
  // programs made so far hold.
  std::deque<PlannedBlock::Kind> kinds_;
  FlatMap<const PlannedBlock::Kind*> kind_of_;
  std::unique_ptr<Prepared[]> prepared_;
  mutable std::atomic<std::size_t> program_bytes_{0};
};

}  // namespace vostel
