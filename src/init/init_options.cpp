/*
 * Turns the arguments of vostel-init into an InitOptions and supplies its help and version texts.
 * ParseInitCommandLine gives the option table to WalkOptions, which calls back with the id and
 * argument of an option and returns the operands; these are checked only after the walk.
 */
#include "init/init_options.h"

#include <string_view>

#include "base/fatal.h"
#include "base/long_options.h"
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
      "Exit code: 0 done (with --from: nothing listed, the Maximus compiler reads\n"
      "the same areas from both control files and every block comes back), 1 an\n"
      "error in the inputs, the command line or a write, 2 something listed on\n"
      "standard error and in the setup file.\n";
  return text;
}

// Must stay above the enum Option, whose enumerator kVersion would otherwise get in the way of the
// version text's name.
std::string InitVersionText() {
  return "vostel-init version " + std::string(kVersion) + ", built " + BuildStamp() + "\n";
}

namespace {

constexpr std::string_view kProgram = "vostel-init";

[[noreturn]] void UsageError(std::string_view what, std::string_view option) {
  OptionUsageError(kProgram, what, option);
}

enum Option { kFrom, kOutput, kForce, kHelp, kVersion };

// The last field says whether the option takes an argument; '\0' means that it has no short form.
constexpr LongOption kOptions[] = {
    {"from", kFrom, 'f', true},  {"output", kOutput, 'o', true},    {"force", kForce, '\0', false},
    {"help", kHelp, 'h', false}, {"version", kVersion, 'V', false},
};

}  // namespace

InitOptions ParseInitCommandLine(const std::vector<std::string>& args) {
  InitOptions options;
  const std::vector<std::string> operands =
      WalkOptions(args, kOptions, kProgram, [&options](int id, std::string_view argument) {
        switch (id) {
          case kFrom:
            options.from = std::string(argument);
            break;
          case kOutput:
            options.output = std::string(argument);
            break;
          case kForce:
            options.force = true;
            break;
          case kHelp:
            options.help = true;
            break;
          // Only kVersion is left for this branch. An option added to the table needs its own
          // case, or it would act as --version.
          default:
            options.version = true;
            break;
        }
      });
  // Comes before the operand checks, so that --help works without a FastEcho file.
  if (options.help || options.version) return options;
  if (operands.empty()) FatalError("no FastEcho file given (see vostel-init --help)");
  // Names the first operand too many: for "a.cfg b.cfg" that is b.cfg.
  if (operands.size() > 1) UsageError("unexpected operand", operands[1]);
  options.fastecho_path = operands[0];
  return options;
}

}  // namespace vostel
