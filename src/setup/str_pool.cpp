/*
 * Tests the limit before anything changes, so a refused string leaves the pool as it was.
 */
#include "setup/str_pool.h"

#include "base/fatal.h"

namespace vostel {

void StrPool::Append(std::string_view text) {
  std::size_t needed = used_ + text.size() + 1;
  if (needed > capacity_) FatalError("%s too long", name_);
  strings_.emplace_back(text);
  used_ = needed;
}

}  // namespace vostel
