// The blocks of a control file as learning sees them: each MsgArea block as
// the Maximus compiler reads it, with its physical lines as they stand up to
// the next MsgArea line (what follows its End included: vostel writes it
// from the tail or an exception), the values it keeps of Tag and Path, and
// the text before the first block, which vostel does not write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "maximus/control_file.h"

namespace vostel {

struct SourceBlock {
  std::string_view name;                    // the MsgArea line's second word as written
  std::span<const std::string_view> lines;  // texts of its lines, without line ends
  std::uint64_t line_number = 0;            // of its MsgArea line
  std::optional<std::string_view> tag;      // the compiler's values
  std::optional<std::string_view> path;
  std::optional<std::string_view> desc;
};

// Lines before the first block that hold more than blanks, one run at a
// time.
struct OutsideText {
  std::uint64_t first = 0, last = 0;  // line numbers
  std::string_view text;              // the first line of the run
};

// The blocks' lines are views into `line_texts`, which a move keeps where it
// is; a copy would point into the original, so there is none.
struct SourceText {
  SourceText() = default;
  SourceText(SourceText&&) noexcept = default;
  SourceText& operator=(SourceText&&) noexcept = default;
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;

  std::vector<SourceBlock> blocks;
  std::vector<OutsideText> outside;
  bool lf_ends = false;    // some line ends in LF alone
  std::string_view bytes;  // the whole file
  // The text of every line of the file, without its line end, in file order.
  std::vector<std::string_view> line_texts;
};

// The blocks of `file` in file order; views into it.
SourceText ReadSourceBlocks(const ControlFile& file);

}  // namespace vostel
