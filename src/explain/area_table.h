// The explanation of one FastEcho file, with or without a setup file: a row
// per area with its fields and, with a setup file, what vostel does to it
// (kept or why not, the order line that places it, its Maximus name, its
// exception block) and the warnings of how Maximus will read its block.
// Worked out by the same reading, placement, naming and writing as vostel's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "explain/maximus_checks.h"
#include "fastecho/area_reader.h"
#include "setup/setup.h"

namespace vostel {

struct AreaRow {
  std::size_t pos = 0;  // 1-based, in the FastEcho file
  AreaRec area;
  // With a setup file:
  AreaFate fate = AreaFate::kKept;
  std::optional<std::uint64_t> line;          // setup-file line of the order line that places it
  std::string_view order;                     // that line's text
  std::string name;                           // the Maximus name; empty when not written
  std::optional<std::uint64_t> name_line;     // setup-file line whose name token named it
  std::optional<std::string_view> exception;  // the mask of its exception block
  std::vector<Warning> warnings;
};

// An order line under which no area is written.
struct IdleOrderLine {
  std::optional<std::uint64_t> line;
  std::string_view text;
};

class AreaTable {
 public:
  // Every area record of the FastEcho file, in file order, and the setup
  // file's state when there is one. Ends the run as vostel does: with
  // "no areas to process!" when no area is kept, and with the errors of
  // placing, naming and writing the areas.
  AreaTable(AreaList records, std::optional<Setup> setup);
  AreaTable(const AreaTable&) = delete;
  AreaTable& operator=(const AreaTable&) = delete;

  bool with_setup() const { return setup_.has_value(); }
  // Without a setup file in file order; with one, the written areas in the
  // order of the control file, then the others in file order.
  const std::vector<AreaRow>& rows() const { return rows_; }
  // Ordinary order lines that place no area, in order-list order.
  const std::vector<IdleOrderLine>& idle_lines() const { return idle_lines_; }
  // The control file as vostel would write it.
  const std::string& control_file() const { return control_file_; }
  // The findings of the written areas: warnings, and notes.
  std::size_t warning_count() const { return warning_count_; }
  std::size_t note_count() const { return note_count_; }

 private:
  AreaList records_;
  std::optional<Setup> setup_;
  std::vector<AreaRow> rows_;
  std::vector<IdleOrderLine> idle_lines_;
  std::string control_file_;
  std::size_t warning_count_ = 0;
  std::size_t note_count_ = 0;
};

}  // namespace vostel
