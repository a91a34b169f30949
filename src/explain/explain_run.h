// Folder explain/: the vostel-explain program over the library: its command
// line, the area table, the checks of how Maximus reads the blocks, and the
// output forms. It runs the writer's own code and knows nothing of driver/.
//
// The run of vostel-explain: the command line, the setup file (with -c),
// the FastEcho file, the explanation and its form on standard output. An
// error ends the run with one message on standard error behind
// "vostel-explain error: ", the message vostel gives for the same input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/console.h"

namespace vostel {

constexpr int kExplainOk = 0;
constexpr int kExplainError = 1;
constexpr int kExplainWarnings = 2;

// Runs the program on its arguments (without the program's name) and returns
// the exit code. `terminal_width` is the width of the terminal that standard
// output is, if it is one: the text form fits it unless --width says.
int RunExplain(const std::vector<std::string>& args, Console& console,
               std::optional<unsigned> terminal_width);

}  // namespace vostel
