// The text of a learned setup: the groups, the access levels, the templates
// and tails (the main group's as the defaults, other groups' sections only
// where theirs differ), the order list and the exception lines, each under a
// comment that says where it came from.
#pragma once

#include <string>
#include <string_view>

#include "learn/learn_state.h"

namespace vostel {

// The setup's body, line feeds as line ends. A state without a group that
// vostel writes ends the run.
std::string LearnedSetupBody(const LearnState& state, std::string_view control_name);

}  // namespace vostel
