// The distinct template lines of one learning run, each held once: the
// blocks' lines as template lines are ids into the pool (most blocks share
// most of their lines), and two lines are the same exactly when their ids
// are.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vostel {

using TemplateLineId = std::uint32_t;
using TemplateLineIds = std::span<const TemplateLineId>;

class TemplateLinePool {
 public:
  // The id of `line`, added when the pool does not hold it yet: ids are
  // given in the order lines are first added.
  TemplateLineId Intern(std::string_view line);
  // The ids in this pool of the lines of `other`, by their ids there: its
  // lines added in their order.
  std::vector<TemplateLineId> Merge(const TemplateLinePool& other);

  std::string_view operator[](TemplateLineId id) const { return lines_[id]; }
  std::size_t size() const { return lines_.size(); }

 private:
  std::deque<std::string> lines_;  // a deque: the map's views stay where they are
  std::unordered_map<std::string_view, TemplateLineId> ids_;
};

}  // namespace vostel
