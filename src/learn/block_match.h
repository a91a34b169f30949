// Matching the blocks of a control file to the areas of a FastEcho file: by
// tag, by tag in any letter case, by path (letter case and a closing
// delimiter aside), a block with neither by a description that one area
// alone has, and a Tag that matches nothing by the area whose tag it extends
// at a dot. Blocks without an area, and second blocks of an area, are listed
// with the reason.
#pragma once

#include <string>
#include <string_view>

#include "learn/learn_state.h"

namespace vostel {

// Fills the state's common blocks and `common_of_record`, and lists the
// blocks that are not an area's first.
void MatchBlocks(LearnState& state);

}  // namespace vostel
