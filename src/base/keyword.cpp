/*
 * Compares words byte by byte with both sides folded to upper case, and finds keywords by linear
 * search.
 */
#include "base/keyword.h"

namespace vostel {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

unsigned FindKeyword(std::string_view word, std::span<const std::string_view> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Counting from 1 leaves 0 free for a miss.
    if (EqualsIgnoringCase(word, table[i])) return static_cast<unsigned>(i + 1);
  }
  return 0;
}

}  // namespace vostel
