/*
 * Feeds argument lists to ParseExplainCommandLine and checks the resulting options, or the message
 * with which the run ends. Tables of cases cover the spellings of options and the usage errors,
 * and separate tests cover --control, --against, --help and --version, which change what else is
 * required. Messages are compared as literals, so rewording one in the parser means changing it
 * here as well.
 */
#include "explain/explain_options.h"

#include <gtest/gtest.h>

#include "expect_fatal.h"

namespace vostel {
namespace {

// The same setup file is given joined to its letter, as the next argument and after "=", and also
// after the operand, as options need not come first. "-w0" must give 0 and not an empty width,
// since 0 means no limit and empty leaves the choice to the default.
TEST(ExplainOptionsTest, ShortAndLongForms) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> setup;
    ExplainFormat format;
    std::optional<unsigned> width;
  } cases[] = {
      {{"fe.cfg"}, std::nullopt, ExplainFormat::kText, std::nullopt},
      {{"-c", "v.cfg", "fe.cfg"}, "v.cfg", ExplainFormat::kText, std::nullopt},
      {{"-cv.cfg", "fe.cfg"}, "v.cfg", ExplainFormat::kText, std::nullopt},
      {{"fe.cfg", "--setup", "v.cfg"}, "v.cfg", ExplainFormat::kText, std::nullopt},
      {{"--setup=v.cfg", "--format=tsv", "fe.cfg"}, "v.cfg", ExplainFormat::kTsv, std::nullopt},
      {{"-f", "json", "-w0", "fe.cfg"}, std::nullopt, ExplainFormat::kJson, 0u},
      {{"--width", "100", "--format", "text", "fe.cfg"}, std::nullopt, ExplainFormat::kText, 100u},
      // The last of a repeated option counts; "-c" takes the next argument
      // whatever it looks like.
      {{"-c", "a", "-c", "--format", "fe.cfg"}, "--format", ExplainFormat::kText, std::nullopt},
      // After "--" every argument is an operand; "-" alone is one too.
      {{"--", "-fe.cfg"}, std::nullopt, ExplainFormat::kText, std::nullopt},
  };
  // The first argument labels a failure, so each case needs at least one.
  for (const Case& c : cases) {
    ExplainOptions o = ParseExplainCommandLine(c.args);
    EXPECT_EQ(o.setup_path, c.setup) << c.args[0];
    EXPECT_EQ(o.format, c.format) << c.args[0];
    EXPECT_EQ(o.width, c.width) << c.args[0];
    EXPECT_FALSE(o.help || o.version);
  }
  EXPECT_EQ(ParseExplainCommandLine({"--", "-fe.cfg"}).fastecho_path, "-fe.cfg");
  // The table does not compare the path, so the two unusual operands are checked here by
  // themselves.
  EXPECT_EQ(ParseExplainCommandLine({"-"}).fastecho_path, "-");
}

TEST(ExplainOptionsTest, AControlFileByItselfNeedsNoOperand) {
  ExplainOptions o = ParseExplainCommandLine({"-f", "tsv", "--control", "m.ctl"});
  EXPECT_EQ(o.control_path, "m.ctl");
  EXPECT_EQ(o.format, ExplainFormat::kTsv);
  // With --control the path of the FastEcho file stays empty, as no operand is taken.
  EXPECT_EQ(o.fastecho_path, "");
  EXPECT_EQ(ParseExplainCommandLine({"--control=a.ctl"}).control_path, "a.ctl");
  EXPECT_EQ(ParseExplainCommandLine({"fe.cfg"}).control_path, std::nullopt);
}

TEST(ExplainOptionsTest, AgainstTakesASetupFileAndTheFastEchoFile) {
  ExplainOptions o =
      ParseExplainCommandLine({"--against", "m.ctl", "-c", "v.cfg", "-f", "json", "fe.cfg"});
  EXPECT_EQ(o.against_path, "m.ctl");
  EXPECT_EQ(o.setup_path, "v.cfg");
  EXPECT_EQ(o.fastecho_path, "fe.cfg");
  EXPECT_EQ(ParseExplainCommandLine({"-cv.cfg", "--against=a.ctl", "fe.cfg"}).against_path,
            "a.ctl");
  EXPECT_FATAL(ParseExplainCommandLine({"--against", "m.ctl", "fe.cfg"}),
               "--against needs the setup file that vostel would convert with (-c) (see "
               "vostel-explain --help)");
  // A setup file alone is not enough for --against: the FastEcho file is still required, with the
  // same message as in a plain run.
  EXPECT_FATAL(ParseExplainCommandLine({"-cv.cfg", "--against", "m.ctl"}),
               "no FastEcho file given (see vostel-explain --help)");
}

TEST(ExplainOptionsTest, HelpAndVersionNeedNoOperand) {
  EXPECT_TRUE(ParseExplainCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseExplainCommandLine({"-h"}).help);
  // Grouped letters are each acted on, so both flags are set; the parser does not choose between
  // them.
  ExplainOptions both = ParseExplainCommandLine({"-hV"});
  EXPECT_TRUE(both.help && both.version);
  // Two operands would be a usage error otherwise, but --version returns before they are counted.
  EXPECT_TRUE(ParseExplainCommandLine({"--version", "a", "b"}).version);
  // The version number is written out, so this line must change along with kVersion. The search
  // stops at "built " because the stamp after it depends on the build.
  EXPECT_NE(ExplainVersionText().find("vostel-explain version 1.5, built "), std::string::npos);
}

// Some cases turn on how an argument is split. "-hx" fails on its second letter although -h is
// valid, and "--help=yes" is unknown because --help takes no argument. "--setup=" with nothing
// after it counts as a missing argument, not as an empty path. In "-w -1" the "-1" is taken as the
// width and not as an option, so the message is about a bad width.
TEST(ExplainOptionsTest, UsageErrors) {
  const std::string see = " (see vostel-explain --help)";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no FastEcho file given" + see},
      {{"a", "b"}, "unexpected operand 'b'" + see},
      {{"-x", "a"}, "unknown option '-x'" + see},
      {{"-hx"}, "unknown option '-x'" + see},
      {{"--setp=v", "a"}, "unknown option '--setp=v'" + see},
      {{"--help=yes"}, "unknown option '--help=yes'" + see},
      {{"a", "-c"}, "missing argument to '-c'" + see},
      {{"a", "--setup"}, "missing argument to '--setup'" + see},
      {{"a", "--setup="}, "missing argument to '--setup='" + see},
      {{"a", "--format=xml"}, "unknown format 'xml'" + see},
      {{"a", "-w", "-1"}, "bad width '-1'" + see},
      {{"a", "--width=80x"}, "bad width '80x'" + see},
      {{"a", "--width=99999999999"}, "bad width '99999999999'" + see},
      {{"--control=m.ctl", "a"}, "unexpected operand 'a'" + see},
      {{"--control", "m.ctl", "-cv.cfg"},
       "--control checks a control file by itself: no setup file" + see},
      {{"--control="}, "missing argument to '--control='" + see},
  };
  // The first case has no arguments at all, so args[0] cannot serve as a label here as it does in
  // the table of valid forms.
  for (const Case& c : cases) EXPECT_FATAL(ParseExplainCommandLine(c.args), c.message);
}

}  // namespace
}  // namespace vostel
