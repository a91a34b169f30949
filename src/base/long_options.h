// The command line of vostel-explain and vostel-init: options in the usual
// long and short forms ("--from FILE", "--from=FILE", "-fFILE", "-f FILE",
// "-hV"), "--" before operands, and one usage error text for each program.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct LongOption {
  std::string_view name;  // the long form without "--"
  int id;
  char letter;  // '\0' for a long form alone
  bool takes_argument;
};

// Ends the run with "<what> '<option>' (see <program> --help)".
[[noreturn]] void OptionUsageError(std::string_view program, std::string_view what,
                                   std::string_view option);

// Walks `args`: calls on_option(id, argument) for each option in the order
// given (the argument empty for an option that takes none) and returns the
// operands. An unknown option, an argument missing, or "--name=value" for an
// option that takes none ends the run with OptionUsageError.
std::vector<std::string> WalkOptions(
    const std::vector<std::string>& args, std::span<const LongOption> options,
    std::string_view program,
    const std::function<void(int id, std::string_view argument)>& on_option);

}  // namespace vostel
