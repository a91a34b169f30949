// The shipped examples: the FastEcho file is what its description builds, and
// converting the examples gives the shipped control file byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sandbox.h"

namespace e2e {
namespace {

// Guards the shipped examples against drifting from the programs, by rebuilding or converting them
// in a sandbox and comparing bytes with the source tree. ReadSource reads in binary mode, so line
// ends count, and returns an empty string when the file cannot be opened.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExamplesTest, FastEchoFileMatchesItsDescription) {
  Sandbox box;
  RunResult r = box.RunProgram(
      MAKE_FASTECHO_BINARY, {std::string(VOSTEL_SOURCE_DIR) + "/examples/fastecho.txt", "fe.cfg"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(box.Read("fe.cfg"), ReadSource("examples/fastecho.cfg"));
}

// The notes account for the 13 areas: 11 good, 1 passthrough and 1 skipped because of its group.
TEST(ExamplesTest, ConvertsIntoTheShippedControlFile) {
  Sandbox box;
  box.Write("vostel.cfg", ReadSource("examples/vostel.cfg"));
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  RunResult r = box.Run({"fastecho.cfg", "msgarea.ctl"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            Notes({"Reading vostel setup (vostel.cfg)",
                   "Reading FASTECHO configuration file (fastecho.cfg)",
                   "Fastecho configuration revision 6", "Area list found at offset 14A8 (13 areas)",
                   "* skipping area Z:[OTHER.NET]: group not included",
                   "11 good areas readed in memory, 1 passThru areas ignored",
                   "Saving MAXIMUS area configuration (msgarea.ctl)", "Operation Completed Ok"}));
  EXPECT_EQ(box.Read("msgarea.ctl"), ReadSource("examples/msgarea.ctl"));
}

// vostel ends a setup line at CR LF alone, so a checkout that changed the line ends would break
// the example. The check for an empty text keeps an unreadable file from passing the loop
// unnoticed.
TEST(ExamplesTest, SetupFileHasCrLfLineEnds) {
  std::string setup = ReadSource("examples/vostel.cfg");
  ASSERT_FALSE(setup.empty());
  for (std::size_t i = 0; i < setup.size(); ++i) {
    if (setup[i] == '\n') {
      ASSERT_TRUE(i > 0 && setup[i - 1] == '\r') << "at byte " << i;
    }
  }
}

}  // namespace
}  // namespace e2e
