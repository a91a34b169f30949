// Folder explain/: the vostel-explain program over the library: what the
// conversion does to each area and how Maximus will read the result. It
// writes nothing but standard output. Nothing below it includes it.
//
// The command line of vostel-explain, in the POSIX style: short options
// (which may be grouped, with the argument joined or next), long options
// (with "=" or the next argument), "--" before operands; one operand, the
// FastEcho file, or with --control a control file by itself and no operand;
// --against FILE takes a setup file and the FastEcho file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vostel {

enum class ExplainFormat { kText, kTsv, kJson };

struct ExplainOptions {
  std::optional<std::string> setup_path;    // -c, --setup
  std::optional<std::string> control_path;  // --control
  // --workdir: the directory the compiler runs in, where Include lines'
  // relative names are found; by default the control file's directory.
  std::optional<std::string> workdir;
  std::optional<std::string> against_path;  // --against: the control file in place
  std::string fastecho_path;
  ExplainFormat format = ExplainFormat::kText;
  std::optional<unsigned> width;  // -w, --width; 0 for no limit
  bool help = false;
  bool version = false;
};

// The text of --help.
const std::string& ExplainHelpText();
// The text of --version.
std::string ExplainVersionText();

// Reads the arguments (without the program's name). A usage error ends the
// run with its message, which points to --help. With --help or --version the
// other arguments are not required.
ExplainOptions ParseExplainCommandLine(const std::vector<std::string>& args);

}  // namespace vostel
