/*
 * Translates between group characters and indexes: letters of either case take 0 to 25 and the
 * digits 1 to 6 take 26 to 31, so '3' gives index 28.
 */
#include "base/group_id.h"

namespace vostel {

int GroupIndex(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '1' && c <= '6') return 26 + (c - '1');
  return -1;
}

GroupMask GroupMaskOf(char c) {
  if (c == '*') return kAllGroups;
  int index = GroupIndex(c);
  // The -1 must not reach the shift.
  return index < 0 ? 0 : GroupMask{1} << index;
}

char GroupChar(unsigned group) {
  if (group < 26) return static_cast<char>('A' + group);
  if (group < 32) return static_cast<char>('1' + (group - 26));
  return '?';
}

std::string GroupList(const std::vector<unsigned>& groups) {
  std::string list;
  for (unsigned g : groups) list += GroupChar(g);
  return list;
}

}  // namespace vostel
