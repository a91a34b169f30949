/*
 * Builds small control files as strings, learns a setup from each against one in-memory FastEcho
 * file, and compares the setup text, the lists, the counts and the errors. The areas come from one
 * builder plan and the blocks from one pattern, so both sides agree on path and tag unless a test
 * makes them differ. The first test also runs the learned setup through RunSetupInMemory, which
 * proves the text itself and not just the learner's own count. Expected messages are compared
 * whole, so a change of wording in the learner has to be made here too.
 */
#include "learn/setup_learner.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "fastecho_builder.h"
#include "learn/setup_run.h"

namespace vostel {
namespace {

// The path has to be "/msg/" and the tag, as Block writes it: only then can the learner put %path%
// in the template's Path line.
fetest::Area Area(std::string tag, std::uint8_t group, std::uint8_t storage = 2) {
  fetest::Area a;
  a.tag = std::move(tag);
  a.group = group;
  a.storage = storage;
  a.path = "/msg/" + a.tag;
  a.desc = "About " + a.tag;
  return a;
}

std::string Crlf(std::string_view text) { return WithCrLf(text); }

std::string FastEcho() {
  fetest::FastEchoPlan plan;
  // Groups 0 and 1 are the setup's A and B. Storage 7 makes PASSED the area that FastEcho passes
  // through, which vostel writes no block for.
  plan.areas = {Area("A.ONE", 0), Area("A.TWO", 0), Area("A.THREE", 0), Area("B.ONE", 1),
                Area("PASSED", 0, 7)};
  return fetest::BuildFastEcho(plan);
}

std::string Block(std::string_view name, std::string_view tag, std::string_view acs) {
  return "MsgArea " + std::string(name) + "\n  ACS " + std::string(acs) + "\n  Tag " +
         std::string(tag) + "\n  Path /msg/" + std::string(tag) + "\nEnd\n\n";
}

TEST(SetupLearnerTest, LevelsTemplatesAndOrderFromTheBlocks) {
  std::string control = Crlf(Block("A1", "A.ONE", "Normal") + Block("A2", "A.TWO", "Normal") +
                             Block("A3", "A.THREE", "Worthy") + Block("B", "B.ONE", "Sysop"));
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 4 of 4 blocks byte for byte");
  EXPECT_TRUE(learned.listed.empty());
  // Two of group A's three areas have ACS Normal, so Normal is the group's level and A.THREE with
  // Worthy needs an exception.
  const std::string template_section =
      "\n#template\nMsgArea %areanum%\n  ACS %access%\n  Tag %tag%\n  Path %path%\n#end\n";
  // The line replaced comes after the template's: the lines after it go and
  // come back.
  const std::string exception =
      "\nA.THREE *[  ACS| Worthy] *[  Tag| A.THREE] *[  Path| /msg/A.THREE]\n";
  // "A.* A1" is enough for three areas: the first takes A1 and the following ones A2 and A3, which
  // are the names the blocks have.
  for (const std::string& want :
       {std::string("\n#groups AB\n"), std::string("\n#access A Normal\n#access B Sysop\n"),
        template_section, std::string("\n#tail\nEnd\n\n#end\n"),
        std::string("\n#order\nA.* A1\nB.ONE B\n#end\n"), exception}) {
    EXPECT_NE(learned.text.find(want), std::string::npos) << want << learned.text;
  }
  // The learned text has bare line feeds, so it gets CR LF before it is read as a setup file.
  SetupRunResult run = RunSetupInMemory(WithCrLf(learned.text), FastEcho());
  EXPECT_EQ(run.output, control);
}

TEST(SetupLearnerTest, ListsWhatBothFilesDoNotShare) {
  std::string control = Block("A1", "A.ONE", "Normal") + Block("X", "A.ONE", "Normal") +
                        Block("P", "PASSED", "Normal") + "; the end\n";
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  // A1 and P count, since the FastEcho file holds both areas; X is a second block for A.ONE and
  // does not. Of the two only A1 is written the same.
  EXPECT_EQ(learned.common, 2u);
  EXPECT_EQ(learned.reproduced, 1u);
  std::string listed;
  // Joining the items checks their order and that there are no others, in one comparison.
  for (const std::string& item : learned.listed) listed += item + "\n";
  EXPECT_EQ(listed,
            "line 7: block X (A.ONE): a second block for the area of line 1; vostel writes one "
            "block per area\n"
            "line 13: block P (PASSED): not reproduced: FastEcho passes the area through (it has "
            "no message base), so vostel writes no block for it\n"
            "line 19: text outside the blocks, which vostel does not write: \"; the end\"\n"
            "area A.TWO (group A): the control file has no block for it; vostel writes it with "
            "its group's learned template, named NEW1\n"
            "area A.THREE (group A): the control file has no block for it; vostel writes it with "
            "its group's learned template, named NEW2\n");
  EXPECT_EQ(learned.notes,
            (std::vector<std::string>{"the control file's lines end in LF alone, vostel's in CR "
                                      "LF: the blocks are compared line by line"}));
  EXPECT_EQ(learned.summary, "reproduces 1 of 2 blocks line by line; 1 listed above");
  // The item is also a comment in the setup. With "; " it takes 76 characters, so it stays on one
  // line within the width of 78.
  EXPECT_NE(learned.text.find("\n; line 19: text outside the blocks, which vostel does not "
                              "write: \"; the end\"\n"),
            std::string::npos)
      << learned.text;
}

TEST(SetupLearnerTest, ATagThatExtendsAnAreasTagAtADotFindsIt) {
  // A.TWO.RO is no tag of the FastEcho file; A.TWO is, and no block has it.
  std::string control = Crlf(Block("A1", "A.ONE", "Normal") + Block("A2", "A.TWO.RO", "Normal") +
                             Block("A3", "A.ONE.RO", "Normal"));
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  // A.ONE.RO extends A.ONE in the same way, but block A1 already has that area by its exact tag,
  // so only two blocks count.
  EXPECT_EQ(learned.common, 2u);
  EXPECT_EQ(learned.reproduced, 2u);
  ASSERT_FALSE(learned.listed.empty());
  // Only the first item is compared: the areas left without a block are no concern of this test.
  EXPECT_EQ(learned.listed.front(),
            "line 13: block A3 (A.ONE.RO): no area of the FastEcho file has its tag or path; keep "
            "the block in a hand-kept file that the main control file includes beside this one");
}

TEST(SetupLearnerTest, NoControlFileNoLearning) {
  // The NUL case gives its length, 8, because a string built from the bare literal would stop
  // before the NUL. The last case has a sound block whose tag matches no area.
  struct Case {
    std::string control;
    const char* message;
  } cases[] = {
      {"", "the control file is empty (m.ctl)"},
      {std::string("MsgArea\0", 8),
       "the control file is not a text file: it holds NUL bytes (m.ctl)"},
      {"Tag A.ONE\nEnd\n", "the control file holds no MsgArea block (m.ctl)"},
      {"MsgArea Z\n Tag NONE\nEnd\n",
       "no block of the control file is an area of the FastEcho file (m.ctl)"},
  };
  for (const Case& c : cases) {
    try {
      LearnSetup(c.control, "m.ctl", FastEcho(), "fe.cfg");
      // Reached only when no error came. It does not end the test, so the remaining cases still
      // run.
      ADD_FAILURE() << c.message;
    } catch (const Fatal& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vostel
