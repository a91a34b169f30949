#include "explain/explain_options.h"

#include <charconv>
#include <string_view>

#include "base/fatal.h"
#include "base/version.h"

namespace vostel {

const std::string& ExplainHelpText() {
  static const std::string text =
      "usage: vostel-explain [options] fastecho.cfg\n"
      "       vostel-explain [-f FORMAT] [-w N] --control msgarea.ctl\n"
      "\n"
      "Shows every area of the FastEcho file; with a setup file, also what vostel\n"
      "does to it (kept or why not, the order line that places it, its Maximus\n"
      "name, its exception block) and how the Maximus compiler will read the\n"
      "block that vostel writes for it. Nothing is written but standard output.\n"
      "\n"
      "  -c, --setup FILE     the vostel setup file (without it, only the areas)\n"
      "      --control FILE   check a message-area control file by itself: how the\n"
      "                       Maximus compiler reads it (no setup or FastEcho file)\n"
      "  -f, --format FORMAT  text (aligned columns, the default), tsv or json\n"
      "  -w, --width N        columns for the text form (0: no limit; by default\n"
      "                       the terminal's width, no limit when not a terminal)\n"
      "  -h, --help           show this text\n"
      "  -V, --version        show the version\n"
      "\n"
      "Exit code: 0 all well, 1 an error in the inputs or the command line,\n"
      "2 warnings about how Maximus will read the control file.\n";
  return text;
}

std::string ExplainVersionText() {
  return "vostel-explain version " + std::string(kVersion) + ", built " + BuildStamp() + "\n";
}

namespace {

[[noreturn]] void UsageError(std::string_view what, std::string_view option) {
  FatalError("%s '%s' (see vostel-explain --help)", what, option);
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
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    UsageError("bad width", text);
  }
  return width;
}

// An option that takes an argument.
enum class Takes { kSetup, kFormat, kWidth, kControl };

void Apply(ExplainOptions& options, Takes which, std::string_view value) {
  switch (which) {
    case Takes::kSetup:
      options.setup_path = std::string(value);
      break;
    case Takes::kFormat:
      options.format = FormatNamed(value);
      break;
    case Takes::kWidth:
      options.width = WidthOf(value);
      break;
    case Takes::kControl:
      options.control_path = std::string(value);
      break;
  }
}

std::optional<Takes> ShortTaking(char letter) {
  switch (letter) {
    case 'c':
      return Takes::kSetup;
    case 'f':
      return Takes::kFormat;
    case 'w':
      return Takes::kWidth;
    default:
      return std::nullopt;
  }
}

std::optional<Takes> LongTaking(std::string_view name) {
  if (name == "setup") return Takes::kSetup;
  if (name == "format") return Takes::kFormat;
  if (name == "width") return Takes::kWidth;
  if (name == "control") return Takes::kControl;
  return std::nullopt;
}

}  // namespace

ExplainOptions ParseExplainCommandLine(const std::vector<std::string>& args) {
  ExplainOptions options;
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
    // The argument of an option: what follows it, or the next argument.
    auto argument_of = [&](std::string_view joined, std::string_view option) -> std::string_view {
      if (!joined.empty()) return joined;
      if (i + 1 >= args.size()) UsageError("missing argument to", option);
      return args[++i];
    };
    if (arg.starts_with("--")) {
      std::string_view body = arg.substr(2);
      std::size_t eq = body.find('=');
      std::string_view name = body.substr(0, eq);
      if (std::optional<Takes> which = LongTaking(name)) {
        std::string_view value;
        if (eq != std::string_view::npos) {
          value = body.substr(eq + 1);
          if (value.empty()) UsageError("missing argument to", arg);
        } else {
          value = argument_of("", arg);
        }
        Apply(options, *which, value);
      } else if (eq == std::string_view::npos && name == "help") {
        options.help = true;
      } else if (eq == std::string_view::npos && name == "version") {
        options.version = true;
      } else {
        UsageError("unknown option", arg);
      }
      continue;
    }
    // One or more short options: "-hV", "-cFILE", "-c FILE".
    for (std::size_t k = 1; k < arg.size(); ++k) {
      char letter = arg[k];
      std::string option = std::string("-") + letter;
      if (std::optional<Takes> which = ShortTaking(letter)) {
        Apply(options, *which, argument_of(arg.substr(k + 1), option));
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
  if (options.control_path) {
    if (options.setup_path) {
      FatalError(
          "--control checks a control file by itself: no setup file (see vostel-explain "
          "--help)");
    }
    if (!operands.empty()) UsageError("unexpected operand", operands[0]);
    return options;
  }
  if (operands.empty()) FatalError("no FastEcho file given (see vostel-explain --help)");
  if (operands.size() > 1) UsageError("unexpected operand", operands[1]);
  options.fastecho_path = operands[0];
  return options;
}

}  // namespace vostel
