/*
 * Walks the arguments once from left to right, reports options through on_option as it meets them
 * and returns the operands in their order. Options may follow operands, until "--" turns the rest
 * into operands. Because the callbacks run during the walk, an error in a later argument is thrown
 * after earlier options have been reported.
 */
#include "base/long_options.h"

#include "base/fatal.h"

namespace vostel {

void OptionUsageError(std::string_view program, std::string_view what, std::string_view option) {
  FatalError("%s '%s' (see %s --help)", what, option, program);
}

std::vector<std::string> WalkOptions(
    const std::vector<std::string>& args, std::span<const LongOption> options,
    std::string_view program,
    const std::function<void(int id, std::string_view argument)>& on_option) {
  std::vector<std::string> operands;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" and an empty argument are too short for an option and count as operands.
    if (only_operands || arg.size() < 2 || arg[0] != '-') {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    // The argument of an option: what follows it, or the next argument.
    auto argument_of = [&](std::string_view joined, std::string_view option) -> std::string_view {
      if (!joined.empty()) return joined;
      if (i + 1 >= args.size()) OptionUsageError(program, "missing argument to", option);
      // Moving i on keeps the outer loop from reading this argument again; it is taken even when
      // it starts with a dash.
      return args[++i];
    };
    if (arg.starts_with("--")) {
      std::string_view body = arg.substr(2);
      std::size_t eq = body.find('=');
      // Without "=", eq is npos and substr takes the whole body.
      std::string_view name = body.substr(0, eq);
      const LongOption* found = nullptr;
      for (const LongOption& option : options) {
        if (option.name == name) found = &option;
      }
      if (found == nullptr || (!found->takes_argument && eq != std::string_view::npos)) {
        OptionUsageError(program, "unknown option", arg);
      }
      std::string_view value;
      if (found->takes_argument) {
        if (eq != std::string_view::npos) {
          value = body.substr(eq + 1);
          // "--name=" is refused, while an empty string as the next argument is accepted.
          if (value.empty()) OptionUsageError(program, "missing argument to", arg);
        } else {
          value = argument_of("", arg);
        }
      }
      on_option(found->id, value);
      continue;
    }
    // One or more short options: "-hV", "-cFILE", "-c FILE".
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      const std::string option = std::string("-") + letter;
      const LongOption* found = nullptr;
      for (const LongOption& candidate : options) {
        if (candidate.letter != '\0' && candidate.letter == letter) found = &candidate;
      }
      if (found == nullptr) OptionUsageError(program, "unknown option", option);
      if (found->takes_argument) {
        // The rest of the cluster is the argument: if only c takes one, "-hcFILE" reports h, then
        // c with "FILE".
        on_option(found->id, argument_of(arg.substr(k + 1), option));
        break;
      }
      on_option(found->id, std::string_view());
    }
  }
  return operands;
}

}  // namespace vostel
