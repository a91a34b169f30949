/*
 * Checks ParseInitCommandLine by calling it with literal argument lists. Accepted forms are judged
 * by the fields they fill, refused ones by the exact message of the Fatal they throw.
 */
#include "init/init_options.h"

#include <gtest/gtest.h>

#include "base/fatal.h"

namespace vostel {
namespace {

TEST(InitOptionsTest, OptionsInEveryForm) {
  InitOptions a = ParseInitCommandLine({"-fm.ctl", "-o", "out.cfg", "--force", "fe.cfg"});
  EXPECT_EQ(a.from, "m.ctl");
  EXPECT_EQ(a.output, "out.cfg");
  EXPECT_TRUE(a.force);
  EXPECT_EQ(a.fastecho_path, "fe.cfg");
  // After "--" the name "-fe.cfg" is an operand, although it starts with a dash and would
  // otherwise read as -f with an argument.
  InitOptions b = ParseInitCommandLine({"--from=m.ctl", "--output", "o", "--", "-fe.cfg"});
  EXPECT_EQ(b.from, "m.ctl");
  EXPECT_EQ(b.output, "o");
  EXPECT_FALSE(b.force);
  EXPECT_EQ(b.fastecho_path, "-fe.cfg");
  InitOptions c = ParseInitCommandLine({"-hV"});
  EXPECT_TRUE(c.help && c.version);
  InitOptions d = ParseInitCommandLine({"fe.cfg"});
  EXPECT_FALSE(d.from || d.output);
}

TEST(InitOptionsTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no FastEcho file given (see vostel-init --help)"},
      {{"-o"}, "missing argument to '-o' (see vostel-init --help)"},
      {{"--force=yes", "fe.cfg"}, "unknown option '--force=yes' (see vostel-init --help)"},
      {{"-q", "fe.cfg"}, "unknown option '-q' (see vostel-init --help)"},
      {{"a", "b"}, "unexpected operand 'b' (see vostel-init --help)"},
  };
  for (const Case& c : cases) {
    try {
      ParseInitCommandLine(c.args);
      // Reached only when the call returns without throwing; ADD_FAILURE records that and lets the
      // remaining cases run.
      ADD_FAILURE() << c.message;
    } catch (const Fatal& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vostel
