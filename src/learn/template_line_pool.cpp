/*
 * Keeps each distinct line in a deque and finds it again through a map whose keys view those
 * stored strings, so an id is the line's position.
 */
#include "learn/template_line_pool.h"

namespace vostel {

TemplateLineId TemplateLinePool::Intern(std::string_view line) {
  auto found = ids_.find(line);
  if (found != ids_.end()) return found->second;
  auto id = static_cast<TemplateLineId>(lines_.size());
  // The key must view the stored string, not the caller's `line`, which may be gone later.
  ids_.emplace(lines_.emplace_back(line), id);
  return id;
}

std::vector<TemplateLineId> TemplateLinePool::Merge(const TemplateLinePool& other) {
  std::vector<TemplateLineId> ids;
  ids.reserve(other.size());
  for (const std::string& line : other.lines_) ids.push_back(Intern(line));
  return ids;
}

}  // namespace vostel
