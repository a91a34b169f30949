// Test helper: a text whose line feeds stand for CR LF, as a setup file or
// the console holds it.
#pragma once

#include <string>

namespace fetest {

inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace fetest
