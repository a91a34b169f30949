// The main sequence of one conversion: command line, setup file, FastEcho
// file, output file, order list. Every phase completes or ends the run with a
// fatal error; the run ends here, in one place, with exit code 0 or 1.
#pragma once

#include <string>
#include <vector>

#include "rt/console.h"

namespace vostel {

// Runs the program on its arguments (without the program's name) and returns
// the exit code.
int RunVostel(const std::vector<std::string>& args, Console& console);

}  // namespace vostel
