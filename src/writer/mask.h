// Wildcard masks: "*" matches any run of bytes (shortest first), "?" one
// byte, every other byte itself. The literal count adds 1 for every literal
// byte that matched during the whole search, in abandoned attempts too, and
// ranks masks by how specific they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostel {

using MatchCount = std::int64_t;

// True when the whole `text` matches the whole `mask`. When `count` is given
// it receives the literal count (meaningful after a match only); it saturates
// at the largest MatchCount instead of overflowing.
bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count = nullptr);

}  // namespace vostel
