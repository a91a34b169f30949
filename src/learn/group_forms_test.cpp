#include "learn/group_forms.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/setup_learner.h"
#include "learn/setup_run.h"

namespace vostel {
namespace {

fetest::Area Area(std::string tag) {
  fetest::Area a;
  a.tag = std::move(tag);
  a.storage = 2;
  a.path = "/msg/" + a.tag;
  a.desc = "About " + a.tag;
  return a;
}

std::string Block(std::string_view name, std::string_view tag, std::string_view after_end = "") {
  return "MsgArea " + std::string(name) + "\n  ACS Normal\n  Tag " + std::string(tag) +
         "\n  Path /msg/" + std::string(tag) + "\nEnd\n" + std::string(after_end) + "\n";
}

// The section of a learned setup that begins with `header`, to its #end.
std::string Section(const std::string& text, const std::string& header) {
  std::size_t at = text.find("\n" + header + "\n");
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find("\n#end\n", at) + 5 - at);
}

TEST(GroupFormsTest, TheTemplateAndTailAreWhatMostBlocksShareWhereverTheOthersStand) {
  // The block that differs has as many lines as the others, first or last.
  const std::string odd_head = "MsgArea X\n  ACS Normal\n  Tag A.ONE\n  Desc mine\nEnd\n\n";
  const std::string odd_tail = Block("X", "A.ONE", "; its own\n");
  fetest::FastEchoPlan plan;
  plan.areas = {Area("A.ONE"), Area("A.TWO"), Area("A.THREE")};
  std::string fastecho = fetest::BuildFastEcho(plan);
  for (const std::string& odd : {odd_head, odd_tail}) {
    for (bool first : {true, false}) {
      std::string others = Block("A2", "A.TWO") + Block("A3", "A.THREE");
      std::string control = WithCrLf(first ? odd + others : others + odd);
      LearnedSetup learned = LearnSetup(control, "m.ctl", fastecho, "fe.cfg");
      EXPECT_EQ(Section(learned.text, "#template"),
                "#template\nMsgArea %areanum%\n  ACS %access%\n  Tag %tag%\n  Path %path%\n#end\n")
          << control;
      EXPECT_EQ(Section(learned.text, "#tail"), "#tail\nEnd\n\n#end\n") << control;
      EXPECT_EQ(learned.reproduced, 3u) << control;
    }
  }
}

}  // namespace
}  // namespace vostel
