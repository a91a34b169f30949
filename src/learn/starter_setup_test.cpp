/*
 * Checks the starter setup made from a FastEcho file by the texts it must hold and, in two of the
 * tests, by running it in memory on that same file and looking at the blocks that come out. Each
 * test fills a plan, builds the file's bytes from it and reads the records back before it makes
 * the setup.
 */
#include "learn/starter_setup.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/setup_run.h"

namespace vostel {
namespace {

// Path and description follow from the tag, so areas differ in these by tag alone until a test
// changes a field.
fetest::Area Area(std::string tag, std::uint8_t group, std::uint8_t type,
                  std::uint8_t storage = 2) {
  fetest::Area a;
  a.tag = std::move(tag);
  a.group = group;
  a.type = type;
  a.storage = storage;
  a.path = "C:\\MSG\\" + a.tag;
  a.desc = "About " + a.tag;
  return a;
}

TEST(StarterSetupTest, KindsAndLevelsByGroupAndTheAreasThatDiffer) {
  fetest::FastEchoPlan plan;
  plan.areas = {Area("NETMAIL", 13, 1, 1), Area("BAD", 1, 3),    Area("DUPES", 1, 4),
                Area("LOCAL", 1, 2),       Area("FIDO.A", 5, 0), Area("FIDO.B", 5, 0),
                Area("PASS", 5, 0, 7),     Area("NIGHT", 26, 0)};
  plan.areas[0].desc = "Net; mail";
  std::string fastecho = fetest::BuildFastEcho(plan);
  std::string text = MakeStarterSetup(ReadEveryRecord(fastecho), "fe.cfg");
  for (const char* want : {"\n#groups BFN1\n", "\n#access FN1 Normal\n#access B Sysop\n",
                           "\n#template B\n", "\n#template N\n", "    Style   %storage% Pvt Net\n",
                           "\nLOCAL $[    ACS|    ACS     Normal]\n",
                           "\n#order\nNETMAIL N1\n* B1\nFIDO.* F1\nNIGHT G1-1\n#end\n",
                           "leaves them out: PASS.", "will read it shortened"}) {
    EXPECT_NE(text.find(want), std::string::npos) << "[" << want << "]";
  }
  EXPECT_EQ(text.find("%areatype%\n"), std::string::npos);
  SetupRunResult run = RunSetupInMemory(WithCrLf(text), fastecho);
  // Eight areas go in and seven blocks come out: PASS, with storage 7, is the one the setup says
  // it leaves out.
  ASSERT_EQ(run.blocks.size(), 7u);
  EXPECT_EQ(run.blocks[0].name, "N1");
  EXPECT_EQ(run.blocks[6].name, "G1-1");
  EXPECT_NE(run.output.find("    Tag     LOCAL\r\n    Renum Max  0\r\n    Renum Days 0\r\n    ACS  "
                            "   Normal\r\nEnd MsgArea\r\n"),
            std::string::npos)
      << run.output;
}

TEST(StarterSetupTest, AGroupIsTheSysopsOnlyWhenMostOfItsAreasAreTheTossers) {
  // One echomail and one bad-mail area: half is not most, so the group stays
  // Normal and the bad-mail area alone gets Sysop.
  fetest::FastEchoPlan plan;
  plan.areas = {Area("ECHO", 0, 0), Area("BAD", 0, 3)};
  std::string text = MakeStarterSetup(ReadEveryRecord(fetest::BuildFastEcho(plan)), "fe.cfg");
  for (const char* want : {"\n#access A Normal\n\n",
                           "\nBAD $[    Style|    Style   %storage% Pub Loc] $[    ACS|    ACS     "
                           "Sysop]\n#end\n"}) {
    EXPECT_NE(text.find(want), std::string::npos) << "[" << want << "]\n" << text;
  }
}

TEST(StarterSetupTest, NamesInTheFileOrderWhenGroupLinesDoNotFit) {
  fetest::FastEchoPlan plan;
  // Areas of two groups in turn, with tags that share nothing: a line each,
  // too long for the areas of one group to fit as literal lines.
  for (int i = 0; i < 400; ++i) {
    // 7919 and 400 have no common factor, so i * 7919 % 400 takes each value from 0 to 399 once
    // and no two tags are the same: i = 0 gives T0X and i = 1 gives T319X, with twelve letters
    // after each. i % 2 puts neighbours in different groups.
    plan.areas.push_back(Area("T" + std::to_string(i * 7919 % 400) + "X" +
                                  std::string(12, static_cast<char>('A' + i * 7 % 26)),
                              i % 2, 0));
  }
  std::string fastecho = fetest::BuildFastEcho(plan);
  std::string text = MakeStarterSetup(ReadEveryRecord(fastecho), "fe.cfg");
  EXPECT_NE(text.find("\n#order\n*\n#end\n"), std::string::npos);
  SetupRunResult run = RunSetupInMemory(WithCrLf(text), fastecho);
  EXPECT_EQ(run.blocks.size(), 400u);
  // With `*` alone in the order the names are running numbers, so the last of the 400 blocks is
  // named 400.
  EXPECT_EQ(run.blocks.back().name, "400");
}

}  // namespace
}  // namespace vostel
