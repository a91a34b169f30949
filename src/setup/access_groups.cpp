/*
 * Both functions take a group list one character at a time and apply each mask at once, so the
 * groups before a bad character are already changed when 1 is returned.
 */
#include "setup/access_groups.h"

namespace vostel {

int SetAccess(Setup& setup, WordSplitter& line) {
  std::optional<std::string_view> list = line.Next();
  if (!list) return 1;
  std::optional<std::string_view> level = line.Next();
  if (!level) return 2;
  std::string_view cut = level->substr(0, kAccessLevelMax);
  for (char c : *list) {
    GroupMask mask = GroupMaskOf(c);
    if (mask == 0) return 1;
    for (std::size_t g = 0; g < kGroupCount; ++g) {
      // A "*" has every bit set and so reaches all groups.
      if (mask & (GroupMask{1} << g)) setup.access[g] = cut;
    }
  }
  return 0;
}

int AddGroups(Setup& setup, std::optional<std::string_view> list) {
  if (!list) return 1;
  for (char c : *list) {
    GroupMask mask = GroupMaskOf(c);
    if (mask == 0) return 1;
    setup.included_groups |= mask;
  }
  return 0;
}

}  // namespace vostel
