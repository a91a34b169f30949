/*
 * Checks how command-line text is split into arguments and how ParseCommandLine fills Options or
 * ends the run with the usage text. The parser tests pass the slash rule explicitly, so their
 * results do not depend on the platform's kSlashIsOption.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include "expect_fatal.h"

namespace vostel {
namespace {

using Args = std::vector<std::string>;

std::vector<std::string> Split(std::string_view args_text) {
  // Adding '\0' as a char puts a real NUL after the program's name; inside a literal it would end
  // the text.
  std::string text = std::string("vostel.exe") + '\0' + std::string(args_text);
  return SplitCommandLine(text);
}

TEST(SplitCommandLineTest, Examples) {
  EXPECT_EQ(Split("a \"b c\" \"\" d"), (Args{"a", "b c", "", "d"}));
  // A quote with more text right after it does not close the argument, so the inner quote and the
  // blank stay in it.
  EXPECT_EQ(Split("\"a\"b c"), (Args{"a\"b c"}));
  EXPECT_EQ(Split("x\"y"), (Args{"x\"y"}));
  EXPECT_EQ(Split("   \t "), Args{});
  EXPECT_EQ(Split(""), Args{});
  EXPECT_EQ(Split("\tone\ttwo  "), (Args{"one", "two"}));
  EXPECT_EQ(Split("one\rtwo"), (Args{"one"}));
  EXPECT_EQ(Split("\"quoted end\""), (Args{"quoted end"}));
  EXPECT_EQ(Split("\"open quote"), (Args{"open quote"}));
  // The explicit length 3 carries the NUL and the "b" into the text; a plain literal would stop at
  // "a" and prove nothing.
  EXPECT_EQ(Split(std::string_view("a\0b", 3)), (Args{"a"}));
}

TEST(ParseCommandLineTest, OptionsAndPaths) {
  Options o = ParseCommandLine(
      {"-ds", "fe.cfg", "-do", "-de", "out.ctl", "-dr", "-dt", "-kill", "-cother.cfg", "-dsx"},
      false);
  EXPECT_TRUE(o.flags.show_setup && o.flags.show_order && o.flags.show_exceptions &&
              o.flags.quiet_not_found && o.flags.quiet_skipped && o.flags.kill_output);
  EXPECT_EQ(o.setup_file_name, "other.cfg");
  EXPECT_EQ(*o.fastecho_path, "fe.cfg");
  EXPECT_EQ(*o.output_path, "out.ctl");

  Options d = ParseCommandLine({"a", "b"}, false);
  EXPECT_EQ(d.setup_file_name, "vostel.cfg");
  EXPECT_FALSE(d.flags.show_setup || d.flags.kill_output || d.flags.quiet_skipped);

  // A bare "-c" means an empty name and does not take "a" as its value, which would leave one path
  // and a usage error.
  EXPECT_EQ(ParseCommandLine({"-c", "a", "b"}, false).setup_file_name, "");
  EXPECT_EQ(ParseCommandLine({"-cx", "-cy", "a", "b"}, false).setup_file_name, "y");
  EXPECT_EQ(*ParseCommandLine({"", "b"}, false).fastecho_path, "");
}

TEST(ParseCommandLineTest, SlashIsAPathOnPosixAndAnOptionOnWindows) {
  Options posix = ParseCommandLine({"/tmp/x.cfg", "/tmp/y.ctl"}, false);
  EXPECT_EQ(*posix.fastecho_path, "/tmp/x.cfg");
  Options windows = ParseCommandLine({"/dt", "a", "b"}, true);
  EXPECT_TRUE(windows.flags.quiet_skipped);
  EXPECT_FATAL(ParseCommandLine({"/tmp/x.cfg", "a", "b"}, true), UsageText());
}

TEST(ParseCommandLineTest, UsageErrors) {
  // Cases with a wrong option also hold two paths, so the option alone causes the error.
  const std::vector<Args> bad = {
      {},
      {"a"},
      {"a", "b", "c"},
      {"-ds", "a", "b", "c"},
      {"-d", "a", "b"},
      {"-dx", "a", "b"},
      {"-df", "a", "b"},
      {"-DT", "a", "b"},
      {"-K", "a", "b"},
      {"-C", "a", "b"},
      {"-", "a", "b"},
      {"-ds"},
      {"-x", "a", "b"},
  };
  for (const Args& args : bad) EXPECT_FATAL(ParseCommandLine(args, false), UsageText());
}

TEST(ParseCommandLineTest, UsageTextHasNoPercentAndEndsWithTheVersionLine) {
  const std::string& text = UsageText();
  EXPECT_EQ(text.find('%'), std::string::npos);
  EXPECT_EQ(text.rfind("invalid usage\n\nusage: vostel [options] fastecho.cfg msgarea.ctl\n\n", 0),
            0u);
  // Starting at size() - 2 steps over the final line feed, so rfind stops at the one before the
  // last line.
  std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_NE(last.find("1.5"), std::string::npos);
  EXPECT_EQ(last.back(), '\n');
}

}  // namespace
}  // namespace vostel
