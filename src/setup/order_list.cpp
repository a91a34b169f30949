/*
 * Filters one line of an order section; a remark after the first word is stored with the rest of
 * the line.
 */
#include "setup/order_list.h"

#include "rt/words.h"

namespace vostel {

bool StoreOrderLine(StrPool& order_list, std::string_view line, bool show, Console& console) {
  WordSplitter words(line);
  std::optional<std::string_view> first = words.Next();
  if (!first || first->front() == ';') return false;
  if (show) console.Out("order: %s\n", line);
  order_list.Append(line);
  return true;
}

}  // namespace vostel
