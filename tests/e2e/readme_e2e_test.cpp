// The README's examples are real: each "msgarea.ctl" block is what vostel
// writes for the "vostel.cfg" and "fastecho.txt" blocks that come before it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sandbox.h"

namespace e2e {
namespace {

struct Block {
  std::string kind;
  std::string text;
};

std::vector<Block> FencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  Block* open = nullptr;
  while (std::getline(in, line)) {
    if (open == nullptr && line.rfind("```", 0) == 0 && line.size() > 3) {
      blocks.push_back(Block{line.substr(3), ""});
      open = &blocks.back();
    } else if (open != nullptr && line == "```") {
      open = nullptr;
    } else if (open != nullptr) {
      open->text += line + "\n";
    }
  }
  return blocks;
}

TEST(ReadmeTest, EveryExampleGivesTheOutputShown) {
  std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  std::string setup, fastecho;
  int checked = 0;
  for (const Block& b : FencedBlocks(readme.str())) {
    if (b.kind == "vostel.cfg") setup = b.text;
    if (b.kind == "fastecho.txt") fastecho = b.text;
    if (b.kind != "msgarea.ctl") continue;
    Sandbox box;
    box.Write("vostel.cfg", Crlf(setup));
    box.Write("fe.cfg", fetest::BuildFastEcho(fetest::ParseFastEchoDescription(fastecho)));
    RunResult r = box.Run({"fe.cfg", "msgarea.ctl"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(box.Read("msgarea.ctl"), Crlf(b.text)) << setup;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace e2e
