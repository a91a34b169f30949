// The terminal that standard output goes to, if it goes to one: its width
// in columns, for tables that fit it.
#pragma once

#include <optional>

namespace vostel {

// The number of columns that a line may fill on the terminal that standard
// output is, or none when standard output is no terminal (a file, a pipe) or
// the width is not known.
std::optional<unsigned> StdoutTerminalWidth();

}  // namespace vostel
