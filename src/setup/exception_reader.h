// The reader of "#exceptions" sections: each line names an area mask and a
// list of entries (an action "*+-$" and a text in "()", "{}" or "[]"); a
// backslash where an entry would begin continues the block on the next line.
#pragma once

#include <string_view>

#include "rt/console.h"
#include "setup/setup.h"
#include "setup/str_pool.h"

namespace vostel {

class ExceptionReader {
 public:
  ExceptionReader(ExceptionList& blocks, bool show, Console& console)
      : blocks_(blocks), show_(show), console_(console) {}

  // Handles one line of an exceptions section.
  void ParseExceptionLine(std::string_view line);
  // The section has ended: a block still open through a continuation mark
  // stands as it is, and the next section starts a new block.
  void EndSection();

 private:
  // Opens a block for the line's first word, its mask; false for a line
  // without words. `pos` is left behind the mask.
  bool OpenBlock(std::string_view line, std::size_t& pos);
  // Reads the entry at `pos` (its action) and takes `pos` behind its closing
  // mark; false when the text runs to the end of the line.
  bool ReadEntry(std::string_view line, std::size_t& pos);

  ExceptionList& blocks_;
  bool show_;
  Console& console_;
  // The block's bytes: each entry costs its action and its text.
  StrBudget budget_{kExceptionCapacity, "exceptions"};
  bool continuation_ = false;
};

}  // namespace vostel
