// The lines of "#order" sections, stored whole as the order list.
#pragma once

#include <string_view>

#include "rt/console.h"
#include "setup/str_pool.h"

namespace vostel {

// Drops blank lines and lines whose first word begins with ";"; stores every
// other line exactly as read, and says whether it did. With `show` the stored
// line is echoed.
bool StoreOrderLine(StrPool& order_list, std::string_view line, bool show, Console& console);

}  // namespace vostel
