#include "init/init_options.h"

#include <string_view>

#include "base/fatal.h"
#include "base/version.h"

namespace vostel {

const std::string& InitHelpText() {
  static const std::string text =
      "usage: vostel-init [options] fastecho.cfg\n"
      "\n"
      "Writes a vostel setup file for the FastEcho file: a starter one, or with\n"
      "--from one learned from an existing Maximus message-area control file, with\n"
      "which vostel writes the same blocks under the same names in the same order.\n"
      "\n"
      "  -f, --from FILE    learn from this control file (msgarea.ctl)\n"
      "  -o, --output FILE  write the setup file here (by default standard output)\n"
      "      --force        write over an existing output file\n"
      "  -h, --help         show this text\n"
      "  -V, --version      show the version\n"
      "\n"
      "Exit code: 0 done (with --from: every block reproduced), 1 an error in the\n"
      "inputs or the command line, 2 blocks that the setup does not reproduce\n"
      "(listed on standard error and in the setup file).\n";
  return text;
}

std::string InitVersionText() {
  return "vostel-init version " + std::string(kVersion) + ", built " + BuildStamp() + "\n";
}

namespace {

[[noreturn]] void UsageError(std::string_view what, std::string_view option) {
  FatalError("%s '%s' (see vostel-init --help)", what, option);
}

}  // namespace

InitOptions ParseInitCommandLine(const std::vector<std::string>& args) {
  InitOptions options;
  std::vector<std::string> operands;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (only_operands || arg.size() < 2 || arg[0] != '-') {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    auto argument_of = [&](std::string_view joined, std::string_view option) -> std::string {
      if (!joined.empty()) return std::string(joined);
      if (i + 1 >= args.size()) UsageError("missing argument to", option);
      return args[++i];
    };
    if (arg.starts_with("--")) {
      std::string_view body = arg.substr(2);
      std::size_t eq = body.find('=');
      std::string_view name = body.substr(0, eq);
      if (name == "from" || name == "output") {
        std::string value;
        if (eq != std::string_view::npos) {
          value = std::string(body.substr(eq + 1));
          if (value.empty()) UsageError("missing argument to", arg);
        } else {
          value = argument_of("", arg);
        }
        (name == "from" ? options.from : options.output) = value;
      } else if (eq == std::string_view::npos && name == "force") {
        options.force = true;
      } else if (eq == std::string_view::npos && name == "help") {
        options.help = true;
      } else if (eq == std::string_view::npos && name == "version") {
        options.version = true;
      } else {
        UsageError("unknown option", arg);
      }
      continue;
    }
    // One or more short options: "-hV", "-oFILE", "-o FILE".
    for (std::size_t k = 1; k < arg.size(); ++k) {
      char letter = arg[k];
      std::string option = std::string("-") + letter;
      if (letter == 'f' || letter == 'o') {
        (letter == 'f' ? options.from : options.output) = argument_of(arg.substr(k + 1), option);
        break;
      }
      if (letter == 'h') {
        options.help = true;
      } else if (letter == 'V') {
        options.version = true;
      } else {
        UsageError("unknown option", option);
      }
    }
  }
  if (options.help || options.version) return options;
  if (operands.empty()) FatalError("no FastEcho file given (see vostel-init --help)");
  if (operands.size() > 1) UsageError("unexpected operand", operands[1]);
  options.fastecho_path = operands[0];
  return options;
}

}  // namespace vostel
