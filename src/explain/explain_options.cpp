/*
 * Turns the arguments of vostel-explain into an ExplainOptions and holds the help and version
 * texts. WalkOptions goes through the arguments by the kOptions table, passing each option to a
 * callback that fills in the result, and hands back the operands. Only after the whole walk are
 * the combinations checked, so the order of options on the command line does not matter to those
 * checks. Errors end the run, and the code after each check relies on that.
 */
#include "explain/explain_options.h"

#include <charconv>
#include <string_view>

#include "base/fatal.h"
#include "base/long_options.h"
#include "base/version.h"

namespace vostel {

const std::string& ExplainHelpText() {
  static const std::string text =
      "usage: vostel-explain [options] fastecho.cfg\n"
      "       vostel-explain [-f FORMAT] [-w N] --control msgarea.ctl\n"
      "       vostel-explain [-f FORMAT] -c setup --against msgarea.ctl fastecho.cfg\n"
      "\n"
      "Shows every area of the FastEcho file; with a setup file, also what vostel\n"
      "does to it (kept or why not, the order line that places it, its Maximus\n"
      "name, its exception block) and how the Maximus compiler will read the\n"
      "block that vostel writes for it. Nothing is written but standard output.\n"
      "\n"
      "  -c, --setup FILE     the vostel setup file (without it, only the areas)\n"
      "      --control FILE   check a message-area control file by itself: how the\n"
      "                       Maximus compiler reads it (no setup or FastEcho file)\n"
      "      --workdir DIR    with --control: the directory the compiler runs in, where\n"
      "                       Include lines find relative names (by default the\n"
      "                       control file's directory)\n"
      "      --against FILE   what the next run of vostel would change in the control\n"
      "                       file FILE, area by area, as the Maximus compiler reads\n"
      "                       both (needs -c)\n"
      "  -f, --format FORMAT  text (aligned columns, the default), tsv or json\n"
      "  -w, --width N        columns for the text form (0: no limit; by default\n"
      "                       the terminal's width, no limit when not a terminal)\n"
      "  -h, --help           show this text\n"
      "  -V, --version        show the version\n"
      "\n"
      "Exit code: 0 all well, 1 an error in the inputs or the command line,\n"
      "2 warnings about how Maximus will read the control file; with --against,\n"
      "0 nothing changes, 2 something changes, 1 an error.\n";
  return text;
}

std::string ExplainVersionText() {
  // Has to stay above the Option enum, whose kVersion enumerator would otherwise get in the way of
  // the version string of the same name.
  return "vostel-explain version " + std::string(kVersion) + ", built " + BuildStamp() + "\n";
}

namespace {

constexpr std::string_view kProgram = "vostel-explain";

// Never returns, which is why FormatNamed can end with a call to it and no return value.
[[noreturn]] void UsageError(std::string_view what, std::string_view option) {
  OptionUsageError(kProgram, what, option);
}

ExplainFormat FormatNamed(std::string_view name) {
  if (name == "text") return ExplainFormat::kText;
  if (name == "tsv") return ExplainFormat::kTsv;
  if (name == "json") return ExplainFormat::kJson;
  UsageError("unknown format", name);
}

unsigned WidthOf(std::string_view text) {
  unsigned width = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  // The whole text must be a number. from_chars takes no sign for an unsigned value, so "-1" fails
  // at once; "80x" stops before the x, and "99999999999" is out of range for a 32-bit unsigned.
  // Zero passes and means no limit.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    UsageError("bad width", text);
  }
  return width;
}

// Left unscoped so that the enumerators convert to the int id which the callback switches on.
enum Option { kSetup, kFormat, kWidth, kControl, kWorkdir, kAgainst, kHelp, kVersion };

// Each entry has the long name, the id, the short letter and whether an argument follows. A '\0'
// stands for no short letter, as with --control, --workdir and --against.
constexpr LongOption kOptions[] = {
    {"setup", kSetup, 'c', true},      {"format", kFormat, 'f', true},
    {"width", kWidth, 'w', true},      {"control", kControl, '\0', true},
    {"help", kHelp, 'h', false},       {"version", kVersion, 'V', false},
    {"workdir", kWorkdir, '\0', true}, {"against", kAgainst, '\0', true},
};

}  // namespace

ExplainOptions ParseExplainCommandLine(const std::vector<std::string>& args) {
  ExplainOptions options;
  const std::vector<std::string> operands =
      WalkOptions(args, kOptions, kProgram, [&options](int id, std::string_view argument) {
        // Each case overwrites what an earlier use of the option stored, so the last one counts. A
        // bad format or width ends the run here, during the walk.
        switch (id) {
          case kSetup:
            options.setup_path = std::string(argument);
            break;
          case kFormat:
            options.format = FormatNamed(argument);
            break;
          case kWidth:
            options.width = WidthOf(argument);
            break;
          case kControl:
            options.control_path = std::string(argument);
            break;
          case kWorkdir:
            options.workdir = std::string(argument);
            break;
          case kAgainst:
            options.against_path = std::string(argument);
            break;
          case kHelp:
            options.help = true;
            break;
          // Of the ids in kOptions only kVersion gets here. A new option without a case of its own
          // would be taken for --version.
          default:
            options.version = true;
            break;
        }
      });
  // Returns before the checks on operands and combinations, so fastecho_path may be empty. Errors
  // met during the walk still come first: "-hx" fails on the x.
  if (options.help || options.version) return options;
  if (options.against_path) {
    // Must be tested before the --control branch below, which returns and would let --against pass
    // unnoticed.
    if (options.control_path) {
      FatalError(
          "--against compares with a control file what vostel would write: not with --control "
          "(see vostel-explain --help)");
    }
    if (!options.setup_path) {
      FatalError(
          "--against needs the setup file that vostel would convert with (-c) (see "
          "vostel-explain --help)");
    }
  }
  if (options.control_path) {
    if (options.setup_path) {
      FatalError(
          "--control checks a control file by itself: no setup file (see vostel-explain "
          "--help)");
    }
    // No operand is allowed here, so the first one is already too many; fastecho_path stays empty.
    // Further down one is required, and there the second is the one reported.
    if (!operands.empty()) UsageError("unexpected operand", operands[0]);
    return options;
  }
  // Reached only without --control, so any --workdir here is misplaced, with --against too.
  if (options.workdir) {
    FatalError("--workdir goes with --control (see vostel-explain --help)");
  }
  if (operands.empty()) FatalError("no FastEcho file given (see vostel-explain --help)");
  if (operands.size() > 1) UsageError("unexpected operand", operands[1]);
  options.fastecho_path = operands[0];
  return options;
}

}  // namespace vostel
