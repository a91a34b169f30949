#include "learn/group_forms.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/setup_learner.h"
#include "learn/setup_run.h"
#include "rt/parallel.h"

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

TEST(GroupFormsTest, ALineAlikeInTheBlockBeforeOfAnotherGroupIsMadeForItsOwnValues) {
  // "ACS Normal Extra" is no ACS word: group A's level is Normal, from its
  // other ACS line, group B has none. The same line in the last block of A
  // and the first of B (at the same place from their ends) is %access% in
  // A's and stays as it is in B's.
  fetest::FastEchoPlan plan;
  plan.areas = {Area("A.ONE"), Area("B.ONE")};
  plan.areas[1].group = 1;
  std::string fastecho = fetest::BuildFastEcho(plan);
  const std::string control = WithCrLf(
      "MsgArea A1\n  ACS Normal\n  ACS Normal Extra\n  Tag A.ONE\n  Path /msg/A.ONE\nEnd\n\n"
      "MsgArea B1\n  ACS Normal Extra\n  Tag B.ONE\n  Path /msg/B.ONE\nEnd\n\n");
  LearnedSetup learned = LearnSetup(control, "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(learned.reproduced, 2u) << learned.text;
  EXPECT_NE(learned.text.find("\n  ACS %access% Extra\n"), std::string::npos) << learned.text;
  EXPECT_NE(learned.text.find("\n  ACS Normal Extra\n"), std::string::npos) << learned.text;
}

TEST(GroupFormsTest, LearningGivesTheSameSetupOnOneWorkerOrMany) {
  // Blocks of three groups that differ from their templates in many ways:
  // each chunk of a few blocks holds lines the others lack, and the
  // exceptions of the areas fall into kinds that some areas share.
  fetest::FastEchoPlan plan;
  std::string control;
  for (int i = 0; i < 300; ++i) {
    // Group C's blocks are named by their tags, the others' names step.
    const char letter = static_cast<char>('A' + i / 100);
    // The read-only areas add a line of their own: they share a mask.
    const bool read_only = i % 10 == 0;
    std::string tag =
        std::string(1, letter) + ".AREA" + std::to_string(100 + i) + (read_only ? ".RO" : "");
    fetest::Area area = Area(tag);
    area.group = static_cast<std::uint8_t>(i / 100);
    plan.areas.push_back(area);
    control += "MsgArea " + (letter == 'C' ? tag : letter + std::to_string(i % 100 + 1)) + "\n";
    control += i % 7 == 0 ? "  ACS Worthy\n" : "  ACS Normal\n";
    if (i % 11 == 0) control += "  ; note " + std::to_string(i % 4) + "\n";
    control += "  Tag ";
    control += tag;
    control += "\n  Path /msg/";
    control += tag;
    control += "\n";
    control +=
        i % 4 == 0 ? "  Desc About " + tag + "\n" : "  Desc own " + std::to_string(i % 6) + "\n";
    if (read_only) control += "  ; read only\n";
    control += "End\n";
    if (i % 9 == 0) control += "; after " + std::to_string(i % 2) + "\n";
    control += "\n";
  }
  std::string fastecho = fetest::BuildFastEcho(plan);
  control = WithCrLf(control);
  auto learn = [&](ParallelForTesting testing) {
    SetParallelForTesting(testing);
    LearnedSetup learned = LearnSetup(control, "m.ctl", fastecho, "fe.cfg");
    SetParallelForTesting(std::nullopt);
    return learned;
  };
  LearnedSetup alone = learn({1, 1000});
  EXPECT_EQ(alone.reproduced, 300u);
  for (auto& l : alone.listed) {
    std::cerr << l << "\n";
  }
  std::cerr << alone.text;
  EXPECT_NE(alone.text.find("\n#template C\n"), std::string::npos) << alone.text;
  EXPECT_NE(alone.text.find("\n*.RO "), std::string::npos) << alone.text;
  for (ParallelForTesting testing : {ParallelForTesting{4, 3}, ParallelForTesting{3, 7}}) {
    LearnedSetup shared = learn(testing);
    EXPECT_EQ(shared.text, alone.text)
        << testing.workers << " workers, chunks of " << testing.chunk;
    EXPECT_EQ(shared.listed, alone.listed);
    EXPECT_EQ(shared.notes, alone.notes);
    EXPECT_EQ(shared.summary, alone.summary);
  }
}

}  // namespace
}  // namespace vostel
