// The check of a learned setup by vostel's own code: the setup's body read
// and converted in memory, each block it writes compared with the control
// file's, what differs listed with the first line that does, the areas of
// the FastEcho file without a block counted, and a long listing summed up by
// reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "learn/learn_state.h"
#include "learn/setup_learner.h"

namespace vostel {

// Runs the body in memory and marks the blocks it writes as they stand; the
// first difference becomes a block's trouble. The areas it writes that have
// no block, one item each.
std::vector<std::string> CheckLearnedBlocks(LearnState& state, std::string_view body,
                                            std::string_view fastecho_bytes, LearnedSetup& learned);

// The listing, the notes and the summary of `learned` from the state's
// blocks and items and the `extras` of the check.
void ListWhatDiffers(LearnState& state, std::vector<std::string> extras, LearnedSetup& learned);

}  // namespace vostel
