// vostel-init through the built binaries, on the order list: a control file
// that vostel wrote from an order list of every kind over tags of several
// dotted words is learned into a list that fits and is hardly longer, and
// vostel writes the same file from the learned setup.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mixed_order.h"
#include "sandbox.h"

namespace e2e {
namespace {

// The lines of the setup's order sections (CR LF lines).
std::vector<std::string> OrderLines(const std::string& setup) {
  std::vector<std::string> lines;
  bool in_order = false;
  for (std::size_t at = 0, end; at < setup.size(); at = end + 2) {
    end = setup.find("\r\n", at);
    if (end == std::string::npos) break;
    std::string line = setup.substr(at, end - at);
    if (line == "#end") in_order = false;
    if (in_order && !line.empty() && line[0] != ';') lines.push_back(line);
    if (line == "#order") in_order = true;
  }
  return lines;
}

TEST(InitOrderTest, AMixedListOverDottedTagsComesBackWhole) {
  // Lists that end with "*", so that the control file holds every area;
  // the last fills the order list's 2048 bytes with literal tags (its
  // learned lines place every run alone in a few bytes too many until
  // masks are cut back further).
  const std::pair<unsigned, std::size_t> cases[] = {{3, 0}, {7, 0}, {10, 0}, {75, 2048}};
  for (auto [seed, fill] : cases) {
    std::mt19937 rng(seed);
    mixed_order::MixedOrder made = mixed_order::MakeMixedOrder(rng, 1200, fill);
    ASSERT_EQ(made.lines.back(), "*") << seed;
    Sandbox box;
    box.Write("vostel.cfg", fetest::Crlf(made.Setup("MsgArea %areanum%\n    Tag %tag%\n"
                                                    "    Path %path%\n",
                                                    "End MsgArea\n\n")));
    box.Write("fe.cfg", fetest::BuildFastEcho(made.fastecho));
    RunResult first = box.Run({"fe.cfg", "first.ctl"});
    ASSERT_EQ(first.exit_code, 0) << first.err;

    RunResult init =
        box.RunProgram(VOSTEL_INIT_BINARY, {"--from", "first.ctl", "-o", "learned.cfg", "fe.cfg"});
    EXPECT_EQ(init.out, "");
    EXPECT_EQ(init.err,
              "Maximus reads the same 1200 areas from both files; 1200 of 1200 blocks byte for "
              "byte\r\n")
        << seed;
    EXPECT_EQ(init.exit_code, 0);
    std::vector<std::string> lines = OrderLines(box.Read("learned.cfg"));
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size() + 1;
    EXPECT_LE(bytes, 2048u) << seed;
    EXPECT_LE(lines.size(), made.lines.size() + 3) << seed;

    RunResult second = box.Run({"-clearned.cfg", "fe.cfg", "second.ctl"});
    EXPECT_EQ(second.exit_code, 0);
    // No line of the learned list is one that places nothing.
    EXPECT_EQ(second.out,
              "Reading vostel setup (learned.cfg)\r\nReading FASTECHO configuration file "
              "(fe.cfg)\r\nFastecho configuration revision 6\r\nArea list found at offset 1224 "
              "(1200 areas)\r\n1200 good areas readed in memory\r\nSaving MAXIMUS area "
              "configuration (second.ctl)\r\nOperation Completed Ok\r\n");
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(box.Read("second.ctl"), box.Read("first.ctl")) << seed;
  }
}

}  // namespace
}  // namespace e2e
