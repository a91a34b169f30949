/*
 * BeginSlotSection turns a header's group list into a set of slots and makes sure each has a pool;
 * StoreSlotLine then appends every line of the section to each of them. The selection points into
 * the SlotSet, which must outlive it.
 */
#include "setup/slots.h"

#include "base/fatal.h"
#include "template/template_expand.h"

namespace vostel {

SlotSelection BeginSlotSection(SlotSet& kind, WordSplitter& header) {
  SlotSelection selection;
  selection.kind = &kind;
  std::string_view list = header.Next().value_or("*");
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::size_t slot = 0;
    if (list[i] != '*') {
      int index = GroupIndex(list[i]);
      if (index < 0) FatalError("bad group id '%s'", list.substr(i));
      slot = static_cast<std::size_t>(index) + 1;
    }
    // An existing pool is kept, so a repeated header adds to the earlier lines.
    if (!kind.slots[slot]) kind.slots[slot].emplace(kSlotCapacity, "group template/tail");
    selection.slots.set(slot);
  }
  return selection;
}

void StoreSlotLine(const SlotSelection& selection, std::string_view line, bool show,
                   Console& console) {
  if (show) console.Out("area template: %s\n", line);
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (!selection.slots.test(slot)) continue;
    std::optional<StrPool>& pool = selection.kind->slots[slot];
    if (!pool) InternalError(9, "SAVE_SEGS");
    pool->Append(line);
  }
  // Runs after the storing, so a full pool is reported before a bad token.
  CheckTemplateLine(line);
}

}  // namespace vostel
