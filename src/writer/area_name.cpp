#include "writer/area_name.h"

#include "base/fatal.h"
#include "base/limits.h"

namespace vostel {
namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void UpdateAreaName(std::string& name) {
  if (name.empty()) InternalError(5, "UpdateAreaName: empty name");
  // Most steps change the last digit only.
  if (IsDigit(name.back()) && name.back() != '9' && name.size() <= kAreaNameMax) {
    ++name.back();
    return;
  }
  std::string next;
  if (!IsDigit(name.back())) {
    next = name + "1";
  } else {
    // Adds one to the trailing digit run as a decimal number of any size; the
    // run keeps at least its width.
    std::size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) --start;
    next = name;
    std::size_t i = next.size();
    while (i > start && next[i - 1] == '9') next[--i] = '0';
    if (i > start) {
      ++next[i - 1];
    } else {
      next.insert(next.begin() + static_cast<std::ptrdiff_t>(start), '1');
    }
  }
  if (next.size() > kAreaNameMax) FatalError("area name too long [9 chars max] for [%s]", next);
  name = std::move(next);
}

}  // namespace vostel
