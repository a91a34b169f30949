// The words and numbers that tokens write for an area's fields: the storage
// word of %storage%, the type word of %areatype%, the renumbering limits of
// %renmax% and %rendays% (65535, no limit, written as 0). Template expansion
// writes them; learning a setup asks them whether a value stands for a token.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostel {

// "*.msg" or "squish"; "" for a storage that has no word.
std::string_view StorageWord(std::uint8_t storage);

// "echomail", "netmail" or "matrix"; "" for a type that has no word.
std::string_view AreaTypeWord(std::uint8_t type);

// The number a renumbering limit is written as.
constexpr std::uint16_t RenumWritten(std::uint16_t value) { return value == 0xFFFF ? 0 : value; }

}  // namespace vostel
