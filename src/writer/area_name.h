// The Maximus area name sequence: after every written area the name steps to
// its successor (1, 2 ... 9, 10; A9, A10; E07, E08; MUF, MUF1).
#pragma once

#include <string>

namespace vostel {

// Replaces `name` by its successor. An empty name is internal error 5; a
// successor of more than 9 characters ends the run with
// "area name too long [9 chars max] for [%s]".
void UpdateAreaName(std::string& name);

}  // namespace vostel
