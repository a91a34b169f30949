#include "learn/learned_check.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/block_match.h"
#include "learn/setup_run.h"
#include "learn/source_blocks.h"

namespace vostel {
namespace {

// vostel writes the first block as the control file has it, then the second
// and stops: the name after the second one's has more than 9 characters. A
// run that stops has reproduced nothing, the block written before the error
// included.
TEST(LearnedCheckTest, ARunThatStopsReproducesNoBlock) {
  fetest::FastEchoPlan plan;
  for (const char* tag : {"A.ONE", "A.TWO"}) {
    fetest::Area a;
    a.tag = tag;
    a.path = std::string("/msg/") + tag;
    plan.areas.push_back(a);
  }
  const std::string fastecho = fetest::BuildFastEcho(plan);
  const ControlFile control(
      WithCrLf("MsgArea ZZZZZZZZ8\n  Tag A.ONE\nEnd\nMsgArea ZZZZZZZZ9\n  Tag A.TWO\nEnd\n"));
  const std::string body =
      "#groups A\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n#tail\nEnd\n#end\n"
      "#order\nA.* ZZZZZZZZ8\n#end\n";
  SourceText source = ReadSourceBlocks(control);
  LearnState state(source);
  state.records = ReadEveryRecord(fastecho);
  MatchBlocks(state);
  ASSERT_EQ(state.commons.size(), 2u);
  LearnedSetup learned;
  EXPECT_TRUE(CheckLearnedBlocks(state, body, fastecho, learned).empty());
  EXPECT_EQ(learned.notes, std::vector<std::string>{"vostel stops on the learned setup: area name "
                                                    "too long [9 chars max] for [ZZZZZZZZ10]"});
  for (const CommonBlock& common : state.commons) {
    EXPECT_FALSE(common.reproduced);
    EXPECT_FALSE(state.HasTrouble(common));
  }
}

}  // namespace
}  // namespace vostel
