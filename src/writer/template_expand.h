// Template expansion: the %name% tokens of template, tail and exception lines
// replaced by the values of the area being written. Check-only mode validates
// the tokens of a line without looking up any value.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "fastecho/area.h"

namespace vostel {

// The token names, in table order (token numbers count from 1).
std::span<const std::string_view> TemplateTokens();

// What output mode reads: the area, the access levels of the groups and the
// Maximus name that the area receives.
struct ExpandContext {
  const AreaRec& area;
  const std::array<std::string, 32>& access;
  std::string_view area_name;
};

// Ends the run with "misplaced '%'" or "unknown token (%s)" when a token of
// `line` is unmatched or unknown.
void CheckTemplateLine(std::string_view line);

// The finished line. Values are copied verbatim and never expanded again.
std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context);
// The same, into `out` (which is cleared first), so that its room is reused.
void ExpandTemplateLineInto(std::string_view line, const ExpandContext& context, std::string& out);

}  // namespace vostel
