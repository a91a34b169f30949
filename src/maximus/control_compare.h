// Two message-area control files compared as the Maximus compiler reads
// them: the areas it compiles from each (name, order, every value it
// stores), matched area to area, and whether each block's lines come back as
// they stand. The one comparison behind vostel-init's claim and
// vostel-explain --against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maximus/control_file.h"

namespace vostel {

// The values of an area that the compiler stores, besides its name.
enum class AreaValue {
  kAcs,
  kTag,
  kDesc,
  kPath,
  kAttachPath,
  kOwner,
  kStyle,  // the style bits and the storage
  kRenumMax,
  kRenumDays,
  kOrigin,
  kMenuName,
  kBarricade,
  kOverride,
};
inline constexpr std::size_t kAreaValueCount = 13;

// The value's keyword as the manual spells it ("ACS", "Renum Max" ...).
std::string_view AreaValueName(AreaValue value);

// A line of the file that sets a value.
struct ValueLine {
  AreaValue value = AreaValue::kAcs;
  std::uint64_t number = 0;  // 1-based
  std::string_view text;     // without its line end
};

// One area as the compiler compiles it.
struct CompiledArea {
  std::string name;        // the division prefix and the MsgArea line's second word
  std::uint64_t line = 0;  // the number of its MsgArea line
  // Its block's lines as they stand, line ends included, with the blank
  // lines after it: [begin, end) of the file's bytes.
  std::size_t begin = 0, end = 0;
  // Every stored value as text, in AreaValue order, each ended by a NUL
  // (the compiler ends a line at a NUL, so no value holds one).
  std::string values;
  // The lines that set them, in file order; none with ValueLines::kLeftOut.
  std::vector<ValueLine> lines;

  std::string_view value(AreaValue which) const;
};

// The areas of a whole file, read as the compiler reads it: a block without
// End takes the lines that follow, the first Ctrl-Z ends the file, long
// lines are split. Views into the bytes given (or the bytes of the file
// given), which must outlive it.
struct CompiledControl {
  std::string_view bytes;
  std::vector<CompiledArea> areas;  // in file order, those the compiler writes
  bool lf_ends = false;             // some line of the whole file ends in LF alone
  // The message with which the compiler stops (its area is not compiled),
  // and the line; none when it reads the file to its end.
  std::optional<std::string> fatal;
  std::uint64_t fatal_line = 0;
};

// Whether each area keeps the lines that set its values (`lines`), which a
// comparison does not read and a report of it does.
enum class ValueLines { kKept, kLeftOut };

CompiledControl CompileControl(std::string_view bytes, ValueLines lines = ValueLines::kKept);
// The same from a file read already (with the reader's default options),
// its areas from area `from_area` on (`areas[i]` is area `from_area + i`).
CompiledControl CompileControl(const ControlFile& file, ValueLines lines = ValueLines::kKept,
                               std::size_t from_area = 0);

// An area whose MsgArea line the compiler reads in the state in which it
// begins a file: at the top level, no division opened and no Include line
// read before it, the block before it closed by End, the line read from its
// first byte. A file whose bytes are the same up to past that line is read
// the same up to there, and from there on as a file that begins there.
// (32 bits each, as in the reader's model: a file is less than 4 GiB.)
struct FreshStart {
  std::uint32_t area = 0;   // its index among the areas compiled
  std::uint32_t begin = 0;  // the offset of its MsgArea line
  std::uint32_t line = 1;   // that line's number
};

// The fresh starts of a file in file order, found from what the compiler
// takes each piece for (without working out the blocks); none where the
// pieces do not show the blocks one for one.
std::vector<FreshStart> FreshStarts(const ControlFile& file);

// Where a file that is the same as `bytes` (whose fresh starts are
// `starts`) in its first `same` bytes may be read from: the last start whose
// MsgArea line with its line end lies in them; the file's beginning (area 0,
// offset 0, line 1) where none does.
FreshStart LastSameStart(const std::vector<FreshStart>& starts, std::string_view bytes,
                         std::size_t same);

// An area of both files whose values differ.
struct ValueChange {
  AreaValue value = AreaValue::kAcs;
  std::string_view before, after;  // the values as compiled
};

struct AreaPair {
  std::size_t before = 0, after = 0;  // indexes into the areas of each file
  bool renamed = false;
  bool moved = false;  // out of the order of the others
  std::vector<ValueChange> changes;
  // Its block's lines come back as they stand: byte for byte, or line for
  // line when the first file ends its lines in LF alone.
  bool same_lines = false;
};

struct ControlComparison {
  // The first areas of both files, where the two are compared from a fresh
  // start on: each paired with itself, unchanged, its lines as they stand;
  // in the counts, not in `pairs`. The indexes below are of the areas given
  // (area `leading + i` of the whole).
  std::size_t leading = 0;
  std::vector<std::size_t> removed;  // areas of the first file alone, in its order
  std::vector<std::size_t> added;    // areas of the second file alone, in its order
  std::vector<AreaPair> pairs;       // in the second file's order
  std::size_t renamed = 0, moved = 0, changed = 0, unchanged = 0;
  std::size_t same_lines = 0;  // pairs whose block comes back as it stands
  bool line_for_line = false;  // the first file ends its lines in LF alone
  bool fatal_differs = false;  // the compiler stops in one file and not the other, or elsewhere

  // The compiler reads the same areas from both: names, order and values.
  bool same_areas() const {
    return removed.empty() && added.empty() && renamed == 0 && moved == 0 && changed == 0 &&
           !fatal_differs;
  }
};

// Matches the areas of `after` to those of `before` as vostel-init matches
// blocks to areas: by Tag (blanks at its end aside), by Tag in any letter
// case, by Path (letter case and a closing delimiter aside), a block without
// Tag by its description, one without Tag and Path by its name. Each key is
// tried with the name first, then alone; of several candidates, the first
// not yet matched. Each pass runs over every area before the next begins. An area out of the order
// of the others is one that the longest run of pairs in the same order in both files leaves out.
ControlComparison CompareControls(const CompiledControl& before, const CompiledControl& after);

// The same for two files that are the same bytes up to past a fresh start
// of both, area `leading`, each compiled from there on (CompileControl's
// `from_area`, or a file of the bytes from its MsgArea line on): the first
// `leading` areas are the same, and the comparison is that of the whole
// files, found without reading them. Indexes into the areas given.
ControlComparison CompareControls(const CompiledControl& before, std::size_t leading,
                                  const CompiledControl& after);

// The comparison of a file with itself, as CompareControls gives it, found
// without matching: every area paired with itself. `file` as above.
ControlComparison SameControls(const CompiledControl& file, std::size_t leading = 0);

// "3 areas added, 1 removed, 12 renamed, 0 moved, 2 changed, 402 unchanged".
std::string ComparisonSummary(const ControlComparison& comparison);

}  // namespace vostel
