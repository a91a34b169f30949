// The exception lines of a learned setup: for each area that the order list
// names, the entries that turn its group's template and tail into its block,
// under a mask that is its tag, or under "PREFIX.*" or "*.SUFFIX" where the
// areas that mask matches are all of one exception and the writer's own
// choice of block agrees; an area whose differences no exception line can
// hold gets the reason instead.
#pragma once

#include "learn/learn_state.h"

namespace vostel {

// Fills the state's exception lines from its named commons, and the
// trouble of those that cannot have one.
void LearnExceptions(LearnState& state);

}  // namespace vostel
