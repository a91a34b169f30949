// The run of vostel-init: reads the FastEcho file (and the control file to
// learn from), makes the setup file, checks it by running vostel's own code
// on it in memory, and writes it only when all of that went well.
#pragma once

#include <string>
#include <vector>

#include "rt/console.h"

namespace vostel {

constexpr int kInitOk = 0;
constexpr int kInitError = 1;
constexpr int kInitListed =
    2;  // something is listed: the learned setup does not give the file back

// The whole run, `args` without the program's name; the exit code.
int RunInit(const std::vector<std::string>& args, Console& console);

}  // namespace vostel
