#include "learn/setup_learner.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  const std::string template_section =
      "\n#template\nMsgArea %areanum%\n  ACS %access%\n  Tag %tag%\n  Path %path%\n#end\n";
  // The line replaced comes after the template's: the lines after it go and
  // come back.
  const std::string exception = "\nA.THREE *[  ACS| Worthy] *[  Tag| %tag%] *[  Path| %path%]\n";
  for (const std::string& want :
       {std::string("\n#groups AB\n"), std::string("\n#access A Normal\n#access B Sysop\n"),
        template_section, std::string("\n#tail\nEnd\n\n#end\n"),
        std::string("\n#order\nA.* A1\nB.ONE B\n#end\n"), exception}) {
    EXPECT_NE(learned.text.find(want), std::string::npos) << want << learned.text;
  }
  SetupRunResult run = RunSetupInMemory(WithCrLf(learned.text), FastEcho());
  EXPECT_EQ(run.output, control);
}

TEST(SetupLearnerTest, TheCheckKeepsOnlyWhatDiffersFromTheControlFile) {
  const std::string blocks = Crlf(Block("A1", "A.ONE", "Normal") + Block("A2", "A.TWO", "Normal") +
                                  Block("A3", "A.THREE", "Normal") + Block("B", "B.ONE", "Sysop"));
  struct Case {
    const char* name;
    std::string head;
  } cases[] = {
      {"the blocks alone", ""},
      // vostel writes no head: the comparison begins at the first block.
      {"a head of comments", Crlf("; my areas\n\n")},
  };
  for (const Case& c : cases) {
    LearnedSetup learned = LearnSetup(c.head + blocks, "m.ctl", FastEcho(), "fe.cfg");
    EXPECT_EQ(learned.summary, "reproduces 4 of 4 blocks byte for byte") << c.name;
    EXPECT_EQ(learned.check.output.size(), blocks.size()) << c.name;
    EXPECT_EQ(learned.check.output.kept(), "") << c.name;
    EXPECT_TRUE(learned.check.output.Is(blocks)) << c.name;
  }
}

TEST(SetupLearnerTest, EachBlockListsItsOwnReason) {
  // Blocks given up for different reasons, at different phases: each is
  // listed with its own.
  std::string control = Crlf(Block("P", "PASSED", "Normal") + Block("A1", "A.ONE", "Normal") +
                             Block("LONGNAME10", "A.TWO", "Normal") +
                             Block("a1", "A.THREE", "Normal") + Block("B", "B.ONE", "Sysop"));
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  std::string listed;
  for (const std::string& item : learned.listed) listed += item + "\n";
  EXPECT_EQ(listed,
            "line 1: block P (PASSED): not reproduced: FastEcho passes the area through (it has "
            "no message base), so vostel writes no block for it\n"
            "line 13: block LONGNAME10 (A.TWO): not reproduced: its name \"LONGNAME10\" has more "
            "than 9 characters, the most that vostel gives\n"
            "line 19: block a1 (A.THREE): not reproduced: its name \"a1\" is that of the block of "
            "line 7, and vostel gives a name once\n");
  EXPECT_EQ(learned.summary, "reproduces 2 of 5 blocks byte for byte; 3 listed above");
}

TEST(SetupLearnerTest, ListsWhatBothFilesDoNotShare) {
  // The comment before the first block is no area's; one after a block's
  // End is that area's, written after its tail.
  std::string control = "; the start\n" + Block("A1", "A.ONE", "Normal") +
                        Block("X", "A.ONE", "Normal") + Block("P", "PASSED", "Normal") +
                        "; the end\n";
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  EXPECT_EQ(learned.common, 2u);
  EXPECT_EQ(learned.reproduced, 1u);
  std::string listed;
  for (const std::string& item : learned.listed) listed += item + "\n";
  EXPECT_EQ(listed,
            "line 1: text outside the blocks, which vostel does not write: \"; the start\"\n"
            "line 8: block X (A.ONE): a second block for the area of line 2; vostel writes one "
            "block per area\n"
            "line 14: block P (PASSED): not reproduced: FastEcho passes the area through (it has "
            "no message base), so vostel writes no block for it\n"
            "area A.TWO (group A): the control file has no block for it; vostel writes it with "
            "its group's learned template, named NEW1\n"
            "area A.THREE (group A): the control file has no block for it; vostel writes it with "
            "its group's learned template, named NEW2\n");
  EXPECT_EQ(learned.notes,
            (std::vector<std::string>{
                "the control file's lines end in LF alone, vostel's in CR LF: the blocks are "
                "compared line by line",
                "the control file has blocks for 2 of the FastEcho file's 5 areas; of the other "
                "3, vostel writes 2 with their group's learned template and leaves out 1 (of "
                "groups without a block here, passed through or of another storage)"}));
  EXPECT_EQ(learned.summary, "reproduces 1 of 2 blocks line by line; 1 listed above");
  EXPECT_NE(learned.text.find("\n; line 1: text outside the blocks, which vostel does not "
                              "write: \"; the start\"\n"),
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

TEST(SetupLearnerTest, BlocksFindTheirAreasByTagPathOrOneAreasDescription) {
  fetest::FastEchoPlan plan;
  plan.areas = {Area("A.ONE", 0), Area("A.TWO", 0), Area("A.THREE", 0)};
  plan.areas[0].path = "C:\\MSG\\ONE";
  plan.areas[1].path = "C:\\MSG\\TWO\\";
  plan.areas[1].desc = plan.areas[2].desc = "Shared";
  std::string fastecho = fetest::BuildFastEcho(plan);
  const std::string found_by_tag = "MsgArea A3\n  Tag A.THREE\nEnd\n";
  struct Case {
    std::string block;
    std::size_t common;  // blocks found, the one by tag included
  } cases[] = {
      {"MsgArea A1\n  Tag a.one\nEnd\n", 2},            // the tag in another letter case
      {"MsgArea A1\n  Path c:\\msg\\one\\\nEnd\n", 2},  // the path with a closing backslash
      {"MsgArea A2\n  Path c:\\msg\\two\nEnd\n", 2},    // the area's path with one
      {"MsgArea A2\n  Desc Shared\nEnd\n", 1},          // a description two areas share
      {"MsgArea A1\n  Desc About A.ONE\nEnd\n", 2},     // one area's description
      // A Tag line without a value is a tag, of no area: the description
      // is not looked at.
      {"MsgArea A1\n  Tag\n  Desc About A.ONE\nEnd\n", 1},
  };
  for (const Case& c : cases) {
    LearnedSetup learned = LearnSetup(c.block + found_by_tag, "m.ctl", fastecho, "fe.cfg");
    EXPECT_EQ(learned.common, c.common) << c.block;
    EXPECT_EQ(learned.reproduced, c.common) << c.block;
  }
  LearnedSetup shared = LearnSetup(cases[3].block + found_by_tag, "m.ctl", fastecho, "fe.cfg");
  ASSERT_FALSE(shared.listed.empty());
  EXPECT_EQ(shared.listed.front(),
            "line 1: block A2 (without a tag): it has no Tag or Path line, nor the description of "
            "one area of the FastEcho file, to find its area by; keep the block in a hand-kept "
            "file that the main control file includes beside this one");
}

TEST(SetupLearnerTest, BlocksFindTheAreaOfTheirTagsOwnCaseFirstAndAreasOfOneTagInTurn) {
  // B.X is found as written, not as the b.x before it; three blocks of one
  // tag take its three areas in file order.
  fetest::FastEchoPlan plan;
  plan.areas = {Area("b.x", 0), Area("B.X", 0), Area("N.DUP", 0), Area("N.DUP", 0),
                Area("N.DUP", 0)};
  std::string fastecho = fetest::BuildFastEcho(plan);
  LearnedSetup learned = LearnSetup(Crlf("MsgArea BX\n  Tag B.X\nEnd\n"
                                         "MsgArea D1\n  Tag N.DUP\nEnd\n"
                                         "MsgArea D2\n  Tag N.DUP\nEnd\n"
                                         "MsgArea D3\n  Tag N.DUP\nEnd\n"),
                                    "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(learned.common, 4u);
  EXPECT_EQ(learned.summary, "reproduces 4 of 4 blocks byte for byte") << learned.text;
  // The area left without a block is b.x.
  ASSERT_EQ(learned.listed.size(), 1u) << learned.text;
  EXPECT_EQ(learned.listed[0],
            "area b.x (group A): the control file has no block for it; vostel writes it with its "
            "group's learned template, named NEW1");
}

// The section of a learned setup that begins with `header`, to its #end.
std::string Section(const std::string& text, const std::string& header) {
  std::size_t at = text.find("\n" + header + "\n");
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find("\n#end\n", at) + 5 - at);
}

TEST(SetupLearnerTest, TheTemplateHoldsTheLinesMostBlocksShare) {
  // Three blocks with a Tag line, each with a comment of its own, and two
  // alike without: the form that most blocks have alike lacks the Tag line
  // that most blocks have, and a comment that one block holds is its own.
  std::string control = Crlf(
      "MsgArea A1\n  Tag A.ONE\n  Path /msg/A.ONE\n  ; first\nEnd\n"
      "MsgArea A2\n  Tag A.TWO\n  Path /msg/A.TWO\n  ; second\nEnd\n"
      "MsgArea A3\n  Tag A.THREE\n  Path /msg/A.THREE\n  ; third\nEnd\n"
      "MsgArea B1\n  Path /msg/B.ONE\nEnd\n"
      "MsgArea B2\n  Path /msg/B.TWO\nEnd\n");
  fetest::FastEchoPlan plan;
  plan.areas = {Area("A.ONE", 0), Area("A.TWO", 0), Area("A.THREE", 0), Area("B.ONE", 0),
                Area("B.TWO", 0)};
  std::string fastecho = fetest::BuildFastEcho(plan);
  LearnedSetup learned = LearnSetup(control, "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(Section(learned.text, "#template"),
            "#template\nMsgArea %areanum%\n  Tag %tag%\n  Path %path%\n#end\n")
      << learned.text;
  EXPECT_EQ(Section(learned.text, "#exceptions"),
            "#exceptions\nB.* -[  Tag]\nA.ONE +[  ; first]\nA.TWO +[  ; second]\n"
            "A.THREE +[  ; third]\n#end\n")
      << learned.text;
  EXPECT_EQ(learned.summary, "reproduces 5 of 5 blocks byte for byte");
}

TEST(SetupLearnerTest, TheTailIsWhatMostBlocksEndWith) {
  // One block of three has an empty line after its End: the tail is End
  // alone, and a line that an exception adds stays inside the block.
  std::string control = Crlf(
      "MsgArea A1\n  Tag A.ONE\nEnd\n\n"
      "MsgArea A2\n  Tag A.TWO\n  Desc Two\nEnd\n"
      "MsgArea A3\n  Tag A.THREE\nEnd\n");
  LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
  EXPECT_EQ(Section(learned.text, "#template"), "#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n")
      << learned.text;
  EXPECT_EQ(Section(learned.text, "#tail"), "#tail\nEnd\n#end\n") << learned.text;
  SetupRunResult run = RunSetupInMemory(WithCrLf(learned.text), FastEcho());
  EXPECT_NE(run.output.find("  Tag A.TWO\r\n  Desc Two\r\nEnd\r\n"), std::string::npos)
      << run.output;
}

TEST(SetupLearnerTest, NoLineLongerThanTheSetupReaderKeeps) {
  // The setup reader keeps 1021 characters before a line's CR LF: a template
  // holds a block line of 1021, not one of 1022.
  for (std::size_t length : {1021u, 1022u}) {
    std::string comment = "; " + std::string(length - 2, 'c');
    std::string control = Crlf("MsgArea A1\n  Tag A.ONE\n" + comment + "\nEnd\nMsgArea A2\n" +
                               "  Tag A.TWO\n" + comment + "\nEnd\n");
    LearnedSetup learned = LearnSetup(control, "m.ctl", FastEcho(), "fe.cfg");
    for (std::size_t at = 0, end; at < learned.text.size(); at = end + 1) {
      end = learned.text.find('\n', at);
      EXPECT_LE(end - at, 1021u) << length;
    }
    EXPECT_EQ(learned.reproduced, length == 1021 ? 2u : 0u) << length;
  }
}

TEST(SetupLearnerTest, AByteOrderMarkIsNamedAndTheRestLearned) {
  std::string control = Crlf(Block("A1", "A.ONE", "Normal") + Block("A2", "A.TWO", "Normal"));
  LearnedSetup learned = LearnSetup("\xEF\xBB\xBF" + control, "m.ctl", FastEcho(), "fe.cfg");
  ASSERT_FALSE(learned.listed.empty());
  EXPECT_EQ(learned.listed.front(),
            "line 1: the control file begins with a UTF-8 byte-order mark (EF BB BF), which the "
            "compiler reads as part of the line's first word; vostel writes no mark, and the "
            "setup is learned from the rest");
  EXPECT_EQ(learned.reproduced, 2u);
  EXPECT_NE(learned.text.find("\n; line 1: the control file begins with a UTF-8 byte-order"),
            std::string::npos);
  EXPECT_NE(learned.text.find("\n#order\nA.ONE A1\n"), std::string::npos) << learned.text;
}

TEST(SetupLearnerTest, ManyListingsEndWithOneLinePerReason) {
  // 104 blocks of areas that FastEcho lacks, and two names too long.
  std::string control = Block("A1", "A.ONE", "Normal") + Block("LONGNAME10", "A.TWO", "Normal") +
                        Block("LONGNAME11", "A.THREE", "Normal");
  for (int i = 0; i < 104; ++i) {
    control += Block("X" + std::to_string(i), "GONE." + std::to_string(i), "Normal");
  }
  LearnedSetup learned = LearnSetup(Crlf(control), "m.ctl", FastEcho(), "fe.cfg");
  ASSERT_EQ(learned.listed.size(), 106u);
  std::vector<std::string> tail(learned.notes.end() - 2, learned.notes.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                "104 listed: no area of the FastEcho file has its tag or path; keep the block "
                "in a hand-kept file that the main control file includes beside this one",
                "2 listed: its name \"...\" has more than 9 characters, the most that vostel "
                "gives"}));
  // The setup's head quotes the first 100 items.
  EXPECT_NE(learned.text.find("\n; ... and 6 more, listed on standard error when vostel-init "
                              "learned this setup\n"),
            std::string::npos)
      << learned.text.substr(0, 200);
  EXPECT_EQ(learned.text.find("X103"), std::string::npos);
  LearnedSetup few = LearnSetup(Crlf(Block("A1", "A.ONE", "Normal") + Block("X", "GONE", "Normal")),
                                "m.ctl", FastEcho(), "fe.cfg");
  for (const std::string& note : few.notes) EXPECT_EQ(note.find(" listed: "), std::string::npos);
}

// Two areas whose names are their tags, which the order list cannot give
// (too long, or no successor), and A.ONE, its block named `third`.
std::string TagNamedFastEcho() {
  fetest::FastEchoPlan plan;
  plan.areas = {Area("FIDO.SYSOP.CHAT", 0), Area("NETMAIL99", 0), Area("A.ONE", 0)};
  return fetest::BuildFastEcho(plan);
}
std::string TagNamedControl(const std::string& third) {
  return Crlf(
      "MsgArea FIDO.SYSOP.CHAT\n  Tag FIDO.SYSOP.CHAT\nEnd\n"
      "MsgArea NETMAIL99\n  Tag NETMAIL99\nEnd\n"
      "MsgArea " +
      third + "\n  Tag A.ONE\nEnd\n");
}

TEST(SetupLearnerTest, BlocksNamedByTheirTagsWriteTheTag) {
  // Names that the order list cannot give are the areas' tags: the
  // template writes %tag%.
  std::string fastecho = TagNamedFastEcho();
  std::string control = TagNamedControl("A.ONE");
  LearnedSetup learned = LearnSetup(control, "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 3 of 3 blocks byte for byte") << learned.text;
  EXPECT_TRUE(learned.listed.empty()) << learned.listed.front();
  EXPECT_EQ(Section(learned.text, "#template"), "#template\nMsgArea %tag%\n  Tag %tag%\n#end\n");
  EXPECT_EQ(RunSetupInMemory(WithCrLf(learned.text), fastecho).output, control);
}

TEST(SetupLearnerTest, NamesGivenToBlocksNamedByTheirTagsBeginWithALetterNoNameBeginsWith) {
  // "t1" takes the letter T in either case: the blocks named by their tags
  // are given names that begin with U.
  LearnedSetup learned = LearnSetup(TagNamedControl("t1"), "m.ctl", TagNamedFastEcho(), "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 3 of 3 blocks byte for byte") << learned.text;
  EXPECT_EQ(Section(learned.text, "#order"), "#order\n* U1\nA.ONE t1\n#end\n") << learned.text;
}

TEST(SetupLearnerTest, AreasOfOneTagStandTogetherUnderOneLineWhenTheirNamesStep) {
  fetest::FastEchoPlan plan;
  plan.areas = {Area("NETMAIL", 0), Area("NETMAIL", 0), Area("A.ONE", 0)};
  plan.areas[1].path = "/msg/NETMAIL2";
  std::string fastecho = fetest::BuildFastEcho(plan);
  auto control = [](const char* second_name) {
    return Crlf("MsgArea 0\n  Tag NETMAIL\n  Path /msg/NETMAIL\nEnd\nMsgArea " +
                std::string(second_name) +
                "\n  Tag NETMAIL\n  Path /msg/NETMAIL2\nEnd\nMsgArea A1\n  Tag A.ONE\n"
                "  Path /msg/A.ONE\nEnd\n");
  };
  LearnedSetup stepping = LearnSetup(control("1"), "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(stepping.summary, "reproduces 3 of 3 blocks byte for byte") << stepping.text;
  // One line places and names both NETMAIL areas, one the other area.
  std::string order = Section(stepping.text, "#order");
  EXPECT_EQ(std::count(order.begin(), order.end(), '\n'), 4) << order;
  EXPECT_NE(order.find(" 0\n"), std::string::npos) << order;
  // Names that do not step: no line gives both.
  LearnedSetup apart = LearnSetup(control("5"), "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(apart.reproduced, 1u);
  ASSERT_FALSE(apart.listed.empty());
  EXPECT_EQ(apart.listed.front(),
            "line 1: block 0 (NETMAIL): not reproduced: another area of the FastEcho file has its "
            "tag \"NETMAIL\", and an order line places both together");
}

TEST(SetupLearnerTest, AreasOfOneExceptionShareAMaskThatMatchesNoOther) {
  // OLD.ONE and OLD.TWO add the same line: "OLD.*" matches them alone.
  // A.ONE and A.TWO add another, but "A.*" and "*.ONE" match areas that add
  // none or another: their lines keep their tags. Most X areas add a third:
  // "X.*", and X.FOUR, which adds a fourth, keeps its line under its tag.
  fetest::FastEchoPlan plan;
  for (const char* tag : {"OLD.ONE", "OLD.TWO", "A.ONE", "A.TWO", "A.THREE", "A.FOUR", "A.FIVE",
                          "X.ONE", "X.TWO", "X.THREE", "X.FOUR"}) {
    plan.areas.push_back(Area(tag, 0));
  }
  std::string fastecho = fetest::BuildFastEcho(plan);
  std::string control;
  for (const fetest::Area& area : plan.areas) {
    std::string extra;
    if (area.tag.starts_with("OLD.")) extra = "  ; old\n";
    if (area.tag == "A.ONE" || area.tag == "A.TWO") extra = "  ; new\n";
    if (area.tag.starts_with("X.")) extra = area.tag == "X.FOUR" ? "  ; four\n" : "  ; x\n";
    control += "MsgArea " + area.tag.substr(area.tag.find('.') + 1) + area.tag.substr(0, 1) +
               "\n  Tag " + area.tag + "\n" + extra + "End\n";
  }
  LearnedSetup learned = LearnSetup(Crlf(control), "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(learned.summary, "reproduces 11 of 11 blocks byte for byte") << learned.text;
  EXPECT_EQ(Section(learned.text, "#exceptions"),
            "#exceptions\nOLD.* +[  ; old]\nX.* +[  ; x]\nA.ONE +[  ; new]\nA.TWO +[  ; new]\n"
            "X.FOUR +[  ; four]\n#end\n")
      << learned.text;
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
