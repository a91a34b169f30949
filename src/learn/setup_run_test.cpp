/*
 * Checks that SameConversion tells setups apart by what they convert rather than by their text,
 * that a run from records already read gives the same result as a run from the FastEcho bytes, and
 * that WithCrLf puts a CR before each LF. The setups are written here with bare line feeds and
 * pass through WithCrLf before they are read or run. The first test changes one section of a
 * common setup at a time, the second varies the groups kept.
 */
#include "learn/setup_run.h"

#include <gtest/gtest.h>

#include "expect_fatal.h"
#include "fastecho_builder.h"

namespace vostel {
namespace {

// The setup that the cases are compared with. A case that differs writes the whole text again with
// one section changed, so a failure names the section that the comparison missed. A change here
// has to be made in those copies too, or they would differ in more than one place.
const std::string kBody =
    "#groups A\n#access A 20\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n#tail\nEnd\n#end\n"
    "#order\nA.* A1\n#end\n#exceptions\nA.ONE +[  Desc One]\n";

TEST(SetupRunTest, SetupsThatConvertAlikeAreTheSameConversion) {
  struct Case {
    const char* name;
    std::string other;
    bool same;
  } cases[] = {
      {"the same text", kBody, true},
      // A head of comments moves every line down, the order lines' numbers too.
      {"comments at the head", "; learned from msgarea.ctl\n;\n; 2 of 2 blocks\n" + kBody, true},
      {"another template line",
       "#groups A\n#access A 20\n#template\nMsgArea %areanum%\n  Tag "
       "%tag%\n  ACS x\n#end\n#tail\nEnd\n#end\n#order\nA.* A1\n#end\n"
       "#exceptions\nA.ONE +[  Desc One]\n",
       false},
      {"another tail",
       "#groups A\n#access A 20\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n"
       "#tail\nEnd MsgArea\n#end\n#order\nA.* A1\n#end\n#exceptions\nA.ONE +[  "
       "Desc One]\n",
       false},
      {"another access level",
       "#groups A\n#access A 30\n#template\nMsgArea %areanum%\n  Tag "
       "%tag%\n#end\n#tail\nEnd\n#end\n#order\nA.* A1\n#end\n#exceptions\n"
       "A.ONE +[  Desc One]\n",
       false},
      {"another group kept",
       "#groups AB\n#access A 20\n#template\nMsgArea %areanum%\n  Tag "
       "%tag%\n#end\n#tail\nEnd\n#end\n#order\nA.* A1\n#end\n#exceptions\n"
       "A.ONE +[  Desc One]\n",
       false},
      {"another order line",
       "#groups A\n#access A 20\n#template\nMsgArea %areanum%\n  Tag "
       "%tag%\n#end\n#tail\nEnd\n#end\n#order\nA.* B1\n#end\n#exceptions\n"
       "A.ONE +[  Desc One]\n",
       false},
      {"another exception",
       "#groups A\n#access A 20\n#template\nMsgArea %areanum%\n  Tag "
       "%tag%\n#end\n#tail\nEnd\n#end\n#order\nA.* A1\n#end\n#exceptions\n"
       "A.ONE +[  Desc Two]\n",
       false},
  };
  const vostel::Setup setup = ReadSetupInMemory(WithCrLf(kBody));
  for (const Case& c : cases) {
    EXPECT_EQ(SameConversion(setup, ReadSetupInMemory(WithCrLf(c.other))), c.same) << c.name;
  }
}

// The conversion from every record read already writes what the conversion
// from the FastEcho file's bytes writes, where the setup keeps every area,
// some or none.
TEST(SetupRunTest, EveryRecordConvertsAsTheFileDoes) {
  // Two areas go to group 0 and one to group 1, so "AB" keeps three areas, "A" two and "B" one,
  // while "C" keeps none.
  fetest::FastEchoPlan plan;
  for (const char* tag : {"A.ONE", "A.TWO", "B.ONE"}) {
    fetest::Area area;
    area.tag = tag;
    area.path = std::string("C:\\MSG\\") + tag;
    area.group = tag[0] == 'B' ? 1 : 0;
    plan.areas.push_back(area);
  }
  const std::string fastecho = fetest::BuildFastEcho(plan);
  const AreaList every = ReadEveryRecord(fastecho);
  // The order mask "*" takes whatever areas are kept, so the groups alone decide which areas reach
  // the output.
  auto setup = [](const char* groups) {
    return WithCrLf(std::string("#groups ") + groups +
                    "\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n#tail\nEnd\n#end\n"
                    "#order\n* A1\n#end\n");
  };
  for (const char* groups : {"AB", "A", "B"}) {
    SetupRunResult from_file = RunSetupInMemory(setup(groups), fastecho);
    SetupRunResult from_records = RunSetupInMemory(setup(groups), "", &every);
    EXPECT_EQ(from_records.output, from_file.output) << groups;
    // This one is an ASSERT because the loop below reads both block lists at the same index: with
    // fewer blocks from the records it would run past their end.
    ASSERT_EQ(from_records.blocks.size(), from_file.blocks.size()) << groups;
    for (std::size_t b = 0; b < from_file.blocks.size(); ++b) {
      EXPECT_EQ(from_records.blocks[b].record, from_file.blocks[b].record) << groups;
      EXPECT_EQ(from_records.blocks[b].end, from_file.blocks[b].end) << groups;
    }
  }
  EXPECT_FATAL(RunSetupInMemory(setup("C"), "", &every), "no areas to process!");
  const AreaList none;
  // Both groups are kept here, so the message comes from the empty list and not from the choice of
  // groups.
  EXPECT_FATAL(RunSetupInMemory(setup("AB"), "", &none), "no areas to process!");
}

// The conversion looks at line feeds alone, so a text that already has CR LF ends gets a second CR
// on each line. It is therefore to be applied once, to a text with bare line feeds.
TEST(SetupRunTest, EveryLineFeedBecomesCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"no line end", "no line end"}, {"a\n", "a\r\n"}, {"\n\n", "\r\n\r\n"},
      {"a\nb", "a\r\nb"}, {"a\r\nb\n", "a\r\r\nb\r\n"},  // a CR of the text stays
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(WithCrLf(text), written) << text;
}

}  // namespace
}  // namespace vostel
