/*
 * Cuts raw command-line text into arguments and turns arguments into an Options value.
 * SplitCommandLine knows nothing of options; its result can go straight into ParseCommandLine,
 * which judges one argument at a time, so options and paths may be mixed. Bad arguments are not
 * reported to the caller: ParseCommandLine ends the run with the usage text.
 */
#include "driver/options.h"

#include "base/fatal.h"
#include "base/version.h"

namespace vostel {

const std::string& UsageText() {
  // Built on the first call and then kept, so the returned reference stays valid. UsageError
  // passes the text where FatalError takes its format, which is why it must stay free of "%".
  static const std::string text =
      "invalid usage\n\nusage: vostel [options] fastecho.cfg msgarea.ctl\n\n"
      "-ds\t\tdebug display default setup\n"
      "-do\t\tdebug display area order\n"
      "-de\t\tdebug display exceptions\n"
      "-dr\t\tdo NOT display 'area skipped' warning\n"
      "-dt\t\tdo NOT display 'used in list, but not found' warning\n"
      "-c<name>\talternate config file <name>\n"
      "-k\t\tkill output file on errors\n\n"
      "vostel version " +
      std::string(kVersion) + ", built " + BuildStamp() + "\n";
  return text;
}

namespace {
[[noreturn]] void UsageError() { FatalError(UsageText()); }
}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args, bool slash_is_option) {
  Options options;
  for (const std::string& arg : args) {
    // An empty argument counts as a path. With slash_is_option, "/tmp/x.cfg" is read as option "t"
    // and ends in the usage error.
    bool is_option = !arg.empty() && (arg[0] == '-' || (slash_is_option && arg[0] == '/'));
    if (!is_option) {
      if (!options.fastecho_path) {
        options.fastecho_path = arg;
      } else if (!options.output_path) {
        options.output_path = arg;
      } else {
        UsageError();
      }
      continue;
    }
    // Later characters are mostly ignored, so "-kill" works as "-k" and "-dsx" as "-ds". A lone
    // "-" gives '\0' and reaches the default case.
    char letter = arg.size() > 1 ? arg[1] : '\0';
    switch (letter) {
      case 'c':
        // The name is the rest of this same argument: "-c" alone sets an empty name, and a later
        // "-c" replaces an earlier one.
        options.setup_file_name = arg.substr(2);
        break;
      case 'd': {
        char which = arg.size() > 2 ? arg[2] : '\0';
        switch (which) {
          case 'e':
            options.flags.show_exceptions = true;
            break;
          case 'o':
            options.flags.show_order = true;
            break;
          case 'r':
            options.flags.quiet_not_found = true;
            break;
          case 's':
            options.flags.show_setup = true;
            break;
          case 't':
            options.flags.quiet_skipped = true;
            break;
          default:
            UsageError();
        }
        break;
      }
      case 'k':
        options.flags.kill_output = true;
        break;
      default:
        UsageError();
    }
  }
  if (!options.fastecho_path || !options.output_path) UsageError();
  return options;
}

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> args;
  std::size_t name_end = command_line.find('\0');
  std::string_view text =
      name_end == std::string_view::npos ? std::string_view() : command_line.substr(name_end + 1);
  // The argument text ends at a NUL or a carriage return.
  std::size_t end = text.find_first_of(std::string_view("\0\r", 2));
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string arg;
    // A quote opens a quoted argument only as its first character; x"y stays as it is.
    bool quoted = text[i] == '"';
    if (!quoted) arg.push_back(text[i]);
    ++i;
    for (;;) {
      if (i >= text.size()) {
        if (quoted && !arg.empty() && arg.back() == '"') arg.pop_back();
        break;
      }
      char c = text[i];
      if (c == ' ' || c == '\t') {
        if (!quoted) break;
        // A quote closes the argument only before a blank or the end of the text. It has already
        // been added, so it is taken off again: "" gives an empty argument, while "a"b c" gives
        // the single argument a"b c.
        if (!arg.empty() && arg.back() == '"') {
          arg.pop_back();
          break;
        }
      }
      arg.push_back(c);
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace vostel
