// What a run of vostel would change in the control file in place
// (--against), in the three output forms: the areas renamed (first: users
// know an area by its name), added, removed, moved in the order, and those
// whose values change, each with the old and the new line, then the summary.
#pragma once

#include <string>
#include <string_view>

#include "explain/explain_options.h"
#include "maximus/control_compare.h"

namespace vostel {

// `before` is the control file named `name`, `after` the one vostel would
// write; `comparison` compares them.
std::string FormatChanges(std::string_view name, const CompiledControl& before,
                          const CompiledControl& after, const ControlComparison& comparison,
                          ExplainFormat format);

}  // namespace vostel
