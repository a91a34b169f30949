#include "learn/area_exceptions.h"

#include <algorithm>

#include "learn/exception_learner.h"
#include "rt/format.h"
#include "template/template_expand.h"

namespace vostel {
namespace {

// Whether a tag can stand as an exception line's mask that matches it alone.
bool FitsExceptionMask(std::string_view tag) {
  if (tag.empty()) return false;
  for (char c : tag) {
    if (c == ' ' || c == '\t' || c == '*' || c == '?' || c == '\r' || c == '\0') return false;
  }
  return true;
}

}  // namespace

void LearnExceptions(LearnState& state) {
  for (std::size_t c : state.named) {
    CommonBlock& common = state.commons[c];
    if (common.trouble) continue;
    const AreaRec& area = state.AreaOf(common);
    const LearnedGroup& group = state.groups[area.group];
    const SourceBlock& block = state.BlockOf(common);
    // A block whose lines as template lines are the template's and the
    // tail's is what they write: nothing differs.
    if (common.source.size() == group.template_lines.size() + group.tail_lines.size() &&
        std::equal(group.template_lines.begin(), group.template_lines.end(),
                   common.source.begin()) &&
        std::equal(
            group.tail_lines.begin(), group.tail_lines.end(),
            common.source.begin() + static_cast<std::ptrdiff_t>(group.template_lines.size()))) {
      continue;
    }
    ExpandContext context{area, state.access, common.name};
    LearnedException learned =
        LearnException(group.template_lines, group.tail_lines, block.lines, common.source, context);
    if (learned.failure) {
      common.trouble = *learned.failure;
      continue;
    }
    if (learned.entries.empty()) continue;
    if (!FitsExceptionMask(area.tag)) {
      common.trouble = FormatToBuffer(
          "its lines differ from its group's, and its tag \"%s\" "
          "cannot stand as an exception line's mask",
          area.tag);
      continue;
    }
    std::optional<std::vector<std::string>> lines = ExceptionLines(area.tag, learned.entries);
    if (!lines) {
      common.trouble =
          "its lines differ from its group's by more than an exception block holds "
          "(4096 bytes, lines of 1021 characters)";
      continue;
    }
    state.exception_lines.insert(state.exception_lines.end(), lines->begin(), lines->end());
  }
}

}  // namespace vostel
