#include "learn/area_exceptions.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/setup_learner.h"
#include "learn/setup_run.h"

namespace vostel {
namespace {

// The section of a learned setup that begins with `header`, to its #end.
std::string Section(const std::string& text, const std::string& header) {
  std::size_t at = text.find("\n" + header + "\n");
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find("\n#end\n", at) + 5 - at);
}

TEST(AreaExceptionsTest, AreasOfOneExceptionShareASuffixMaskAtTheDotThatMatchesNoOther) {
  // The NEWS.RO areas add one line: "*.RO" matches the TALK.RO areas too,
  // which add none, "*.NEWS.RO" the three alone.
  fetest::FastEchoPlan plan;
  std::string control;
  int n = 0;
  for (const char* tag : {"A.NEWS.RO", "B.NEWS.RO", "C.NEWS.RO", "D.TALK.RO", "E.TALK.RO",
                          "F.TALK.RO", "G.TALK.RO"}) {
    fetest::Area area;
    area.tag = tag;
    area.storage = 2;
    area.path = std::string("/msg/") + tag;
    plan.areas.push_back(area);
    control += "MsgArea N" + std::to_string(++n) + "\n  Tag " + std::string(tag) + "\n" +
               (area.tag.find("NEWS") != std::string::npos ? "  ; ro\n" : "") + "End\n";
  }
  LearnedSetup learned =
      LearnSetup(WithCrLf(control), "m.ctl", fetest::BuildFastEcho(plan), "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 7 of 7 blocks byte for byte") << learned.text;
  EXPECT_EQ(Section(learned.text, "#exceptions"), "#exceptions\n*.NEWS.RO +[  ; ro]\n#end\n")
      << learned.text;
}

TEST(AreaExceptionsTest, AnAreaThatTheWriterGivesAnotherMasksExceptionKeepsItsOwnLine) {
  // "P.*" stands for the P areas' line, "*.Z" for the Z areas'; P.Z wants
  // the Z line, but the writer gives it the P line (its mask comes first),
  // so P.Z keeps a line under its tag, which the writer prefers to a mask.
  fetest::FastEchoPlan plan;
  std::string control;
  int n = 0;
  for (const char* tag : {"P.A", "P.B", "P.C", "P.Z", "Q.Z", "R.Z", "S.ONE", "S.TWO", "S.THREE",
                          "S.FOUR", "S.FIVE", "S.SIX", "S.SEVEN", "S.EIGHT"}) {
    fetest::Area area;
    area.tag = tag;
    area.storage = 2;
    area.path = std::string("/msg/") + tag;
    plan.areas.push_back(area);
    std::string extra = area.tag.ends_with(".Z")     ? "  ; z\n"
                        : area.tag.starts_with("P.") ? "  ; p\n"
                                                     : "";
    control +=
        "MsgArea N" + std::to_string(++n) + "\n  Tag " + std::string(tag) + "\n" + extra + "End\n";
  }
  LearnedSetup learned =
      LearnSetup(WithCrLf(control), "m.ctl", fetest::BuildFastEcho(plan), "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 14 of 14 blocks byte for byte") << learned.text;
  EXPECT_EQ(Section(learned.text, "#exceptions"),
            "#exceptions\nP.* +[  ; p]\n*.Z +[  ; z]\nP.Z +[  ; z]\n#end\n")
      << learned.text;
}

}  // namespace
}  // namespace vostel
