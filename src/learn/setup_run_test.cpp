#include "learn/setup_run.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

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

TEST(SetupRunTest, EveryLineFeedBecomesCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"no line end", "no line end"}, {"a\n", "a\r\n"}, {"\n\n", "\r\n\r\n"},
      {"a\nb", "a\r\nb"}, {"a\r\nb\n", "a\r\r\nb\r\n"},  // a CR of the text stays
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(WithCrLf(text), written) << text;
}

}  // namespace
}  // namespace vostel
