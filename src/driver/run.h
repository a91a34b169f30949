// Folder driver/: the vostel program over the library: command line, main
// sequence and output file. Nothing below it includes it.
//
// The main sequence of one conversion: command line, setup file, FastEcho
// file, placement of the areas, output file, their blocks. Every phase completes or ends the run
// with a fatal error; the run ends here, in one place, with exit code 0 or 1.
#pragma once

#include <string>
#include <vector>

#include "rt/console.h"

namespace vostel {

// Runs the program on its arguments (without the program's name) and returns
// the exit code. With `keep_until_exit` the area list of a successful run is
// not taken down: the process is about to end, and its memory goes with it.
int RunVostel(const std::vector<std::string>& args, Console& console, bool keep_until_exit = false);

}  // namespace vostel
