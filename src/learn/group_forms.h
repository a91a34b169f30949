// The forms of a group's blocks: which areas vostel keeps and the groups
// their blocks fall in, each group's access level (the ACS word most of its
// blocks have), and its template and tail (the form of its blocks that the
// fewest lines differ from, the values as tokens where they stand; the tail
// from its last End line on, as far as most blocks end so).
#pragma once

#include "learn/learn_state.h"

namespace vostel {

// The areas vostel keeps when the groups of the common blocks are
// included, and each group's blocks among them.
void GatherGroups(LearnState& state);

// Each group's level, and the level %access% writes for it.
void LearnLevels(LearnState& state);

// Each block's lines as template lines, and each group's template and tail.
void LearnForms(LearnState& state);

}  // namespace vostel
