// How the Maximus control-file compiler will read the control file that
// vostel writes: it cuts each line at the first ";" or "%", splits lines of
// 120 characters or more, rejects names with ".", knows a fixed set of Style
// words, and takes blocks from a MsgArea line to the next End line. Reports
// what the compiler will take differently from what the file says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// What Maximus will read differently, at one line of the control file.
struct Warning {
  std::string_view check;  // a short name, see kCheckNames
  std::uint64_t line;      // 1-based, in the control file
  std::string text;        // the line as written
  std::string message;     // what Maximus takes from it
};

// The names of the checks, in the order the manual lists them.
inline constexpr std::string_view kCheckNames[] = {
    "cut", "long-line", "name", "style", "matrix", "empty-path", "no-acs", "no-end", "no-msgarea"};

// One written area: where its lines stand in the control file and the
// values that its lines were expanded from.
struct WrittenBlock {
  std::size_t begin = 0, end = 0;  // its bytes in the control file
  std::string_view tag, path, desc, access, name;
  bool netmail = false;  // the FastEcho area type is netmail
};

// Reads `file` (CR LF lines, as vostel writes it), made of `blocks` one after
// the other in this order, and gives each block its warnings in line order.
std::vector<std::vector<Warning>> CheckControlFile(std::string_view file,
                                                   std::span<const WrittenBlock> blocks);

}  // namespace vostel
