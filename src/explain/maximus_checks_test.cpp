#include "explain/maximus_checks.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

struct Block {
  std::vector<std::string> lines;
  std::string desc = "Chat";
  std::string path = "/msg/chat";
  std::string name = "1";
  bool netmail = false;
};

// "check@line" for each warning of each block, blocks separated by " | ".
std::string Checked(const std::vector<Block>& blocks) {
  std::string file;
  std::vector<WrittenBlock> written;
  for (const Block& b : blocks) {
    WrittenBlock w;
    w.begin = file.size();
    for (const std::string& line : b.lines) file += line + "\r\n";
    w.end = file.size();
    w.tag = "TAG";
    w.desc = b.desc;
    w.path = b.path;
    w.access = "Normal";
    w.name = b.name;
    w.netmail = b.netmail;
    written.push_back(w);
  }
  std::string out;
  std::vector<std::vector<Warning>> warnings = CheckControlFile(file, written);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    if (i > 0) out += " | ";
    for (const Warning& w : warnings[i]) {
      if (out.size() > 0 && out.back() != ' ') out += " ";
      out += std::string(w.check) + "@" + std::to_string(w.line);
    }
  }
  return out;
}

std::vector<std::string> Lines(std::vector<std::string> middle) {
  middle.insert(middle.begin(), {"MsgArea 1", "    ACS Normal"});
  middle.push_back("End MsgArea");
  return middle;
}

TEST(MaximusChecksTest, EachFaultAtItsLine) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::string want;
  } cases[] = {
      {"clean", {{Lines({"  Desc Chat", "  Style Squish Pub Echo", "  Path /msg/chat"})}}, ""},
      {"words in any case", {{Lines({"style SQUISH pvt NET *.msg hibit"})}}, ""},
      {"cut by the description",
       {{Lines({"  Desc Sysop chat; English only"}), "Sysop chat; English only"}},
       "cut@3"},
      {"cut by a percent sign", {{Lines({"  Desc 100% Linux"}), "100% Linux"}}, "cut@3"},
      {"cut by the template's own text", {{Lines({"  Style Squish ; a comment"})}}, ""},
      {"cut by the name", {{{"MsgArea F;1", "ACS x", "End"}, "Chat", "/p", "F;1"}}, "cut@1"},
      {"long line", {{Lines({std::string(120, 'x')})}}, "long-line@3"},
      {"line just short enough", {{Lines({std::string(119, 'x')})}}, ""},
      {"name with a dot", {{{"MsgArea F.1", "ACS x", "End"}}}, "name@1"},
      {"name too long", {{{"MsgArea " + std::string(65, 'N'), "ACS x", "End"}}}, "name@1"},
      {"name of 64", {{{"MsgArea " + std::string(64, 'N'), "ACS x", "End"}}}, ""},
      {"no name", {{{"MsgArea", "ACS x", "End"}}}, "name@1"},
      {"unknown style word", {{Lines({"  Style Squish Pub netmail"})}}, "style@3"},
      {"matrix on an echomail area", {{Lines({"  Style Squish Matrix"})}}, "matrix@3"},
      {"matrix on a netmail area",
       {{Lines({"  Style Squish Matrix"}), "Chat", "/p", "1", true}},
       ""},
      {"empty path", {{Lines({"  Path"}), "Chat", ""}}, "empty-path@3"},
      {"path cut to nothing", {{Lines({"  Path ;x"}), "Chat", ";x"}}, "cut@3 empty-path@3"},
      {"no ACS", {{{"MsgArea 1", "End"}}}, "no-acs@1"},
      {"ACS after the End", {{{"MsgArea 1", "End", "ACS x"}}}, "no-acs@1"},
      {"last block without End", {{{"MsgArea 1", "ACS x"}}}, "no-end@1"},
      {"End before the next block",
       {{{"MsgArea 1", "ACS x"}}, {{"MsgArea 2", "ACS x", "End"}}},
       "no-end@1 | "},
      {"no MsgArea", {{{"ACS x", "End"}}, {{"MsgArea 2", "ACS x", "End"}}}, "no-msgarea@1 | "},
      {"no lines at all", {{{"MsgArea 1", "ACS x", "End"}}, {{}}}, " | no-msgarea@4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Checked(c.blocks), c.want) << c.name;
}

TEST(MaximusChecksTest, WhatMaximusTakes) {
  std::string file = "MsgArea F.1\r\n  Desc 100% sure\r\n  Style Squish matrix netmail\r\n";
  WrittenBlock block;
  block.end = file.size();
  block.desc = "100% sure";
  block.name = "F.1";
  std::vector<Warning> w = CheckControlFile(file, {&block, 1})[0];
  // In line order; the warnings of the block stand at its MsgArea line.
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0].message, "Maximus rejects the area name \"F.1\": a name may not hold \".\"");
  EXPECT_EQ(w[0].text, "MsgArea F.1");
  EXPECT_EQ(w[1].check, "no-acs");
  EXPECT_EQ(w[2].message, "the last block has no End line: Maximus accepts it without a message");
  EXPECT_EQ(w[3].message,
            "the description holds \"%\": Maximus cuts the line there and reads \"  Desc 100\"");
  EXPECT_EQ(w[4].message,
            "Maximus reads the Style word \"matrix\" as the netmail style Net: the area becomes a "
            "netmail area");
  EXPECT_EQ(w[5].message,
            "Maximus does not know the Style word \"netmail\": it reports it and passes over it");
}

}  // namespace
}  // namespace vostel
