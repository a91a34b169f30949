// Folder init/: the vostel-init program over the library: writes a setup
// file, a starter one from the FastEcho file or one learned from the
// control file the sysop has. Nothing below it includes it.
//
// The command line of vostel-init, in the POSIX style: short options (which
// may be grouped, with the argument joined or next), long options (with "="
// or the next argument), "--" before operands; one operand, the FastEcho
// file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vostel {

struct InitOptions {
  std::string fastecho_path;
  std::optional<std::string> from;    // -f, --from: the control file to learn from
  std::optional<std::string> output;  // -o, --output: the setup file to write
  bool force = false;                 // --force: write over an existing output file
  bool help = false;
  bool version = false;
};

// The text of --help.
const std::string& InitHelpText();
// The text of --version.
std::string InitVersionText();

// Reads the arguments (without the program's name). A usage error ends the
// run with its message, which points to --help. With --help or --version the
// other arguments are not required.
InitOptions ParseInitCommandLine(const std::vector<std::string>& args);

}  // namespace vostel
