// Group ids: the 32 groups "A" to "Z" and "1" to "6" with indexes 0 to 31,
// and 32-bit sets of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vostel {

using GroupMask = std::uint32_t;
constexpr GroupMask kAllGroups = 0xFFFFFFFFu;

// The index 0 to 31 of a group character (either case), or -1.
int GroupIndex(char c);
// All groups for "*", the group's bit for a group character, else 0.
GroupMask GroupMaskOf(char c);
// The character shown for a group number; "?" for 32 and above.
char GroupChar(unsigned group);
// A group list as setup lines write it: the groups' characters in the
// order given ("AB3").
std::string GroupList(const std::vector<unsigned>& groups);

}  // namespace vostel
