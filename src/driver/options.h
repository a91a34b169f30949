// The command line: "vostel [options] fastecho.cfg msgarea.ctl". Sets the
// switches, the setup file name and the two paths, or ends the run with the
// usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/option_flags.h"
#include "rt/command_line.h"

namespace vostel {

struct Options {
  OptionFlags flags;
  std::string setup_file_name = "vostel.cfg";
  std::optional<std::string> fastecho_path;
  std::optional<std::string> output_path;
};

// The message of every usage error. It holds no "%".
const std::string& UsageText();

// Reads the arguments in order; a usage error ends the run.
Options ParseCommandLine(const std::vector<std::string>& args,
                         bool slash_is_option = kSlashIsOption);

// Splits one command-line text (the program's name, a NUL, then the argument
// text) into arguments, for platforms that hand over a single text.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace vostel
