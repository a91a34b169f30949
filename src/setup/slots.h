// Group templates and tails: the "#template" and "#tail" header lines choose
// slots, and every line of their sections is stored in each chosen slot and
// checked for correct tokens.
#pragma once

#include <bitset>
#include <string_view>

#include "rt/console.h"
#include "rt/words.h"
#include "setup/setup.h"

namespace vostel {

// The slots that the open section fills.
struct SlotSelection {
  SlotSet* kind = nullptr;
  std::bitset<kSlotCount> slots;
};

// Reads the group list that follows the header's command word ("*" when none)
// and gives each named slot its block.
SlotSelection BeginSlotSection(SlotSet& kind, WordSplitter& header);

// Stores `line` in every chosen slot, in ascending slot order, then checks its
// tokens. With `show` the line is echoed first.
void StoreSlotLine(const SlotSelection& selection, std::string_view line, bool show,
                   Console& console);

}  // namespace vostel
