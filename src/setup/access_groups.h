// The one-line commands "#access" (a group list and an access level) and
// "#groups" (the groups whose areas are taken).
#pragma once

#include <optional>
#include <string_view>

#include "rt/words.h"
#include "setup/setup.h"

namespace vostel {

// Takes the group list and the level from the line. 0 done; 1 the group list
// is missing or holds a character that is no group; 2 the level is missing.
int SetAccess(Setup& setup, WordSplitter& line);

// 0 done; 1 the list is missing or holds a character that is no group.
int AddGroups(Setup& setup, std::optional<std::string_view> list);

}  // namespace vostel
