/*
 * Strings are charged to the budget before they are stored, so a refused one changes neither count
 * nor list.
 */
#include "setup/str_pool.h"

#include "base/fatal.h"

namespace vostel {

void StrBudget::Take(std::size_t length) {
  std::size_t needed = used_ + length + 1;
  if (needed > capacity_) FatalError("%s too long", name_);
  used_ = needed;
}

void StrPool::Append(std::string_view text) {
  budget_.Take(text.size());
  strings_.emplace_back(text);
}

}  // namespace vostel
