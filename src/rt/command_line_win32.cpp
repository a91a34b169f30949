#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "rt/command_line.h"

namespace vostel {

std::optional<std::string> CommandLineText() {
  // The program's name leads the text, quoted or up to the first blank; the
  // argument text is everything behind it.
  const char* raw = ::GetCommandLineA();
  std::string_view text = raw != nullptr ? std::string_view(raw) : std::string_view();
  std::string_view name, rest;
  if (text.starts_with('"')) {
    std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) close = text.size();
    name = text.substr(1, close - 1);
    rest = text.substr(std::min(close + 1, text.size()));
  } else {
    std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    name = text.substr(0, end);
    rest = text.substr(end);
  }
  std::string result(name);
  result.push_back('\0');
  result.append(rest);
  return result;
}

}  // namespace vostel
