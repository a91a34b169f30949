// The reader of "#exceptions" sections: each line names an area mask and a
// list of entries (an action "*+-$" and a text in "()", "{}" or "[]"); a
// backslash where an entry would begin continues the block on the next line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "rt/console.h"
#include "setup/setup.h"
#include "setup/str_pool.h"

namespace vostel {

class ExceptionReader {
 public:
  ExceptionReader(std::vector<ExceptionBlock>& blocks, bool show, Console& console)
      : blocks_(blocks), show_(show), console_(console) {}

  // Handles one line of an exceptions section.
  void ParseExceptionLine(std::string_view line);
  // The section has ended: a block still open through a continuation mark is
  // stored as it stands, and the next section starts a new block.
  void EndSection();

 private:
  void StoreBlock();

  std::vector<ExceptionBlock>& blocks_;
  bool show_;
  Console& console_;
  StrPool pool_{kExceptionCapacity, "exceptions"};
  std::optional<ExceptionBlock> open_;
  bool continuation_ = false;
};

}  // namespace vostel
