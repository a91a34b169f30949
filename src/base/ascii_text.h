// Small rules of ASCII text that every layer above shares: what a blank is
// (a space or a tab, as the control file, the setup file and templates part
// words) and letters made capital.
#pragma once

#include <string>
#include <string_view>

#include "base/keyword.h"

namespace vostel {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the text holds nothing but blanks.
inline bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The text with "a" to "z" made capital.
inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// The text without the blanks at its end.
inline std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vostel
