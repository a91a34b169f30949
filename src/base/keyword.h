// Keyword lookup ignoring the case of the ASCII letters, for setup commands
// and template token names.
#pragma once

#include <span>
#include <string_view>

namespace vostel {

// The 1-based position of the first keyword equal to `word`, ignoring the
// case of "a" to "z"; 0 when none is.
unsigned FindKeyword(std::string_view word, std::span<const std::string_view> table);

// Equal ignoring the case of the ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace vostel
