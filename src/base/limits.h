// The limits that users of the setup file can see, in one place.
#pragma once

#include <cstddef>

namespace vostel {

constexpr std::size_t kSetupLineLimit = 1023;  // characters of one setup line
// The characters a setup line holds before its CR LF: the reader counts the
// CR toward its 1023 and cuts a line that reaches them.
constexpr std::size_t kSetupLineMax = kSetupLineLimit - 2;
constexpr std::size_t kSlotCapacity = 2048;       // bytes of one template or tail slot
constexpr std::size_t kOrderListCapacity = 2048;  // bytes of the whole order list
constexpr std::size_t kExceptionCapacity = 4096;  // bytes of one exception block
constexpr std::size_t kAccessLevelMax = 63;       // characters of an access level
constexpr std::size_t kAreaNameMax = 9;           // characters of a Maximus area name
constexpr std::size_t kSlotCount = 33;            // slot 0 the default, g + 1 the group g
constexpr std::size_t kGroupCount = 32;

}  // namespace vostel
