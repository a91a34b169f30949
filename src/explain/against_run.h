// vostel-explain --against FILE: what the next run of vostel would change in
// the control file in place. The conversion runs in memory as vostel's does;
// FILE and the result are read as the Maximus compiler reads them and
// compared area by area; nothing is written but standard output.
#pragma once

#include <string>

#include "explain/explain_options.h"
#include "rt/console.h"
#include "setup/setup.h"

namespace vostel {

constexpr int kExplainNoChange = 0;
constexpr int kExplainChanges = 2;  // the next run changes something, as diff says with its code

// Converts the FastEcho file of `options` with `setup`, reads the control
// file `options.against_path`, prints the changes in the form asked for and
// gives the exit code. An error ends the run as vostel's would; a control
// file that does not open ends it with "cannot open the control file".
int RunAgainst(const Setup& setup, const ExplainOptions& options, Console& console);

}  // namespace vostel
