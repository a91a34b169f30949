// vostel-init through the built binary: the starter setup on the shipped
// example and on random FastEcho files (vostel converts with it, and
// vostel-explain finds nothing to warn about), learning from the shipped
// control file, from hand-written control files one irregularity at a time,
// and the round trip over random and realistic setups, the bad inputs, and
// the output file that is never written over without --force.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "sandbox.h"

namespace e2e {
namespace {

// Runs the built vostel-init in the sandbox. Exit code 0 means done with nothing listed, 2 means a
// setup was written but something could not be reproduced or reads otherwise, and 1 is an error.
RunResult Init(const Sandbox& box, const std::vector<std::string>& args) {
  return box.RunProgram(VOSTEL_INIT_BINARY, args);
}

// Runs the built vostel-explain. The tests use it as a second opinion: alone it must find nothing
// to warn about in a starter setup, and with --against it compares a setup's result with a control
// file.
RunResult Explain(const Sandbox& box, const std::vector<std::string>& args) {
  return box.RunProgram(VOSTEL_EXPLAIN_BINARY, args);
}

// Reads in binary mode so that CR LF reaches the byte comparisons as it stands in the file. A file
// that cannot be opened gives an empty string, so a missing example shows up as a failed check in
// the caller.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether every line of `text` ends with CR LF.
bool AllCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test for index 0 must come first: a line feed there has no byte before it to look at.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  // Empty text and a last line without its end both fail. The loop has already shown that a final
  // line feed has its carriage return.
  return !text.empty() && text.back() == '\n';
}

// Takes the starter from standard output, stores it as the setup, converts with it and has
// vostel-explain check it. The text checks on the setup come first, the checks on the control file
// it yields last.
TEST(InitTest, StarterConvertsTheShippedExampleAsMaximusReadsIt) {
  Sandbox box;
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  RunResult init = Init(box, {"fastecho.cfg"});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  EXPECT_EQ(init.err, "");
  EXPECT_TRUE(AllCrLf(init.out));
  // A comment before each section, the passthrough area named.
  EXPECT_NE(init.out.find("; FastEcho passes these areas through: they have no message base, and "
                          "vostel\r\n; leaves them out: FIDO.LINUX.\r\n"),
            std::string::npos)
      << init.out;
  for (const char* section :
       {"#groups", "#access", "#template\r\n", "#tail", "#order", "#exceptions"}) {
    // The leading CR LF ties the name to the start of a line. The "#template" entry also carries
    // its line end, so it finds the template without a group letter and not one such as "#template
    // C".
    std::size_t at = init.out.find(std::string("\r\n") + section);
    ASSERT_NE(at, std::string::npos) << section;
    // Here `at` is the line end just before the section, so the search from at - 1 finds the end
    // of the line before that, and before + 2 is the first character of the line above the
    // section. In "x\r\n; y\r\n#tail" at is 6, before is 1, and index 3 holds the ';'.
    std::size_t before = init.out.rfind("\r\n", at - 1);
    EXPECT_EQ(init.out.substr(before + 2, 1), ";") << section;
  }
  // The starter writes the area types out in its Style lines, as the "*.msg Pvt Net" check below
  // shows, and leaves no placeholder for them.
  EXPECT_EQ(init.out.find("%areatype%"), std::string::npos);
  // The groups together, named by their letters.
  EXPECT_NE(init.out.find("\r\n#order\r\n* N1\r\nFIDO.* F1\r\nR50.* R1\r\nLOC.* L1\r\nOTHER.NET "
                          "Z1\r\n#end\r\n"),
            std::string::npos);
  // vostel.cfg is the name vostel reads when no -c option is given, so the run below needs no
  // option. The learned setups of the other tests are named with -c instead.
  box.Write("vostel.cfg", init.out);
  RunResult v = box.Run({"fastecho.cfg", "out.ctl"});
  EXPECT_EQ(v.exit_code, 0) << v.err;
  RunResult e = Explain(box, {"-c", "vostel.cfg", "fastecho.cfg"});
  EXPECT_EQ(e.exit_code, 0) << e.out;
  std::string ctl = box.Read("out.ctl");
  EXPECT_NE(ctl.find("MsgArea N1\r\n    ACS     Normal\r\n    Desc    Netmail\r\n"),
            std::string::npos);
  EXPECT_NE(ctl.find("    Style   *.msg Pvt Net\r\n"), std::string::npos);
  EXPECT_NE(ctl.find("MsgArea F2\r\n"), std::string::npos);
}

// A random FastEcho file: every area type, both storages, passthrough areas,
// tags that share prefixes or not, groups of letters and digits.
std::string RandomFastEcho(std::mt19937& rng, std::uint16_t revision) {
  // Draws from 0 to n - 1, so n must not be 0. The callers seed the generator with fixed numbers,
  // so a failing round comes back on the next run.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* prefixes[] = {"FIDO.", "RU.", "LOC.", "", "R50.", "NET"};
  const char* words[] = {"SYSOP", "TALK", "TEST", "X", "NEWS", "BADMAIL", "DUPES"};
  fetest::FastEchoPlan plan;
  plan.revision = revision;
  // The record size goes with the revision: 160 bytes for revision 4 and 190 for revision 6.
  // Change both together.
  plan.area_record_size = revision == 4 ? 160 : 190;
  std::size_t count = 1 + pick(40);
  // 0 to 25 are the groups A to Z; 26 and 31 lie past the letters.
  const std::uint8_t groups[] = {0, 1, 5, 13, 25, 26, 31};
  for (std::size_t i = 0; i < count; ++i) {
    fetest::Area a;
    // No word ends in a digit, so the index at the end makes each tag different from the others,
    // whatever prefix and word are drawn. RandomAreas, in contrast, lets tags repeat.
    a.tag = std::string(prefixes[pick(6)]) + words[pick(7)] + std::to_string(i);
    a.group = groups[pick(7)];
    // One area in eight is passed through (7). The others are split evenly between the two
    // storages that hold messages.
    a.storage = pick(8) == 0 ? 7 : (pick(2) == 0 ? 1 : 2);
    a.type = static_cast<std::uint8_t>(pick(5));
    // A third of the areas get 65535, the largest value the 16-bit field holds; the others stay
    // below 1000.
    a.renmax = static_cast<std::uint16_t>(pick(3) == 0 ? 65535 : pick(1000));
    a.rendays = static_cast<std::uint16_t>(pick(90));
    a.path = "C:\\MAX\\MSG\\A" + std::to_string(i);
    a.desc = "Area number " + std::to_string(i);
    plan.areas.push_back(a);
  }
  return fetest::BuildFastEcho(plan);
}

TEST(InitTest, StarterConvertsRandomFastEchoFilesOfBothRevisions) {
  std::mt19937 rng(2222);
  for (int round = 0; round < 30; ++round) {
    Sandbox box;
    // Even rounds use revision 4 and odd rounds revision 6, so each gets 15 of the 30 rounds.
    std::uint16_t revision = round % 2 == 0 ? 4 : 6;
    box.Write("fe.cfg", RandomFastEcho(rng, revision));
    RunResult init = Init(box, {"-o", "vostel.cfg", "fe.cfg"});
    std::string context = "round " + std::to_string(round);
    // A file whose areas are all passed through leaves nothing to convert. That is the one failure
    // accepted here, and its message is checked before the round is skipped, so that no other
    // error slips by as a skip.
    if (init.exit_code != 0) {
      // Only passthrough areas: nothing to convert.
      ASSERT_EQ(init.err,
                "vostel-init error: the starter setup does not convert this FastEcho file: no "
                "areas to process!\r\n")
          << context;
      continue;
    }
    ASSERT_EQ(init.out, "") << context;
    ASSERT_TRUE(AllCrLf(box.Read("vostel.cfg"))) << context;
    RunResult v = box.Run({"fe.cfg", "out.ctl"});
    ASSERT_EQ(v.exit_code, 0) << context << v.err << box.Read("vostel.cfg");
    // Converting without an error is not enough: vostel-explain must also exit 0 on the same pair
    // of files.
    RunResult e = Explain(box, {"-c", "vostel.cfg", "fe.cfg"});
    ASSERT_EQ(e.exit_code, 0) << context << e.out;
  }
}

// Learns from the shipped pair of files and converts back. The counts must add up: 11 areas with
// blocks, 0 written from a template and 2 left out make the 13 of the FastEcho file.
TEST(InitTest, LearnsAllBlocksOfTheShippedControlFile) {
  Sandbox box;
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  box.Write("msgarea.ctl", ReadSource("examples/msgarea.ctl"));
  RunResult init = Init(box, {"--from", "msgarea.ctl", "-o", "learned.cfg", "fastecho.cfg"});
  EXPECT_EQ(init.exit_code, 0);
  EXPECT_EQ(init.out, "");
  // FIDO.LINUX is passed through, OTHER.NET in a group without a block.
  EXPECT_EQ(init.err,
            "the control file has blocks for 11 of the FastEcho file's 13 areas; of the other 2, "
            "vostel writes 0 with their group's learned template and leaves out 2 (of groups "
            "without a block here, passed through or of another storage)\r\n"
            "Maximus reads the same 11 areas from both files; 11 of 11 blocks byte for byte\r\n");
  std::string learned = box.Read("learned.cfg");
  EXPECT_TRUE(AllCrLf(learned));
  // A run of names in the file's order is one line; the others stand alone.
  EXPECT_NE(
      learned.find("\r\n#order\r\nNETMAIL NET\r\nFIDO.* F1\r\nR50.* R1\r\nLOC.* L1\r\nBADMAIL "
                   "BAD\r\nDUPES DUPE\r\n#end\r\n"),
      std::string::npos)
      << learned;
  RunResult v = box.Run({"-clearned.cfg", "fastecho.cfg", "out.ctl"});
  ASSERT_EQ(v.exit_code, 0) << v.err;
  // The strongest check of the test: the learned setup gives the shipped control file back byte
  // for byte, whatever the setup itself looks like.
  EXPECT_EQ(box.Read("out.ctl"), ReadSource("examples/msgarea.ctl"));
}

// Small FastEcho file for the hand-written control files.
std::string HandFastEcho() {
  // Three areas share group 5 (F) and one stands alone in group 11 (L). An oddity in one block of
  // F is thus learned against two regular neighbours, while an oddity in L1 has no neighbour to
  // compare with.
  std::vector<fetest::Area> areas;
  auto area = [](const std::string& tag, std::uint8_t group, std::string path, std::string desc) {
    fetest::Area a = EchoArea(tag, group);
    a.path = std::move(path);
    a.desc = std::move(desc);
    // All four areas have a limit of 100 messages, yet the blocks below hold no Renum Max line, so
    // the learned templates have to do without one.
    a.renmax = 100;
    return a;
  };
  areas.push_back(area("FIDO.SYSOP", 5, "C:\\MSG\\FSYSOP", "Sysops"));
  areas.push_back(area("FIDO.TALK", 5, "C:\\MSG\\FTALK", "Talk"));
  areas.push_back(area("FIDO.TEST", 5, "C:\\MSG\\FTEST", "Test"));
  areas.push_back(area("LOC.CHAT", 11, "C:\\MSG\\LCHAT", "Chat"));
  return FastEchoWith(areas);
}

// Four blocks as vostel would write them, F1 to F3 and L1.
std::string Block(const std::string& name, const std::string& tag, const std::string& path,
                  const std::string& desc) {
  // The columns and the blank line after End are part of the expected bytes. The tests that change
  // one block by hand keep the same spacing in the others.
  return "MsgArea " + name + "\n    ACS     Normal\n    Desc    " + desc +
         "\n    Style   squish Pub Echo\n    Path    " + path + "\n    Tag     " + tag +
         "\nEnd MsgArea\n\n";
}

// Each case changes one thing in an otherwise regular file. Learning must exit 0, report all 4
// areas and 4 blocks, and the learned setup must then write the control file again.
TEST(InitTest, LearnsHandWrittenControlFilesOneIrregularityAtATime) {
  const std::string f1 = Block("F1", "FIDO.SYSOP", "C:\\MSG\\FSYSOP", "Sysops");
  const std::string f2 = Block("F2", "FIDO.TALK", "C:\\MSG\\FTALK", "Talk");
  const std::string f3 = Block("F3", "FIDO.TEST", "C:\\MSG\\FTEST", "Test");
  const std::string l1 = Block("L1", "LOC.CHAT", "C:\\MSG\\LCHAT", "Chat");
  auto crlf = [](const std::string& s) { return Crlf(s); };
  // Holds the bytes of the control file and the notes expected before the final line. In the case
  // with an empty line before every block, one line feed is put in front of F1 and one is cut from
  // the end of L1, so each blank line now belongs to the block after it.
  struct Case {
    const char* name;
    std::string control;  // the bytes
    std::string err;      // without the final line
  } cases[] = {
      {"as vostel writes it", crlf(f1 + f2 + f3 + l1), ""},
      {"keyword case that varies",
       crlf(f1 +
            "msgarea F2\n    acs     Normal\n    DESC    Talk\n    Style   squish Pub Echo\n"
            "    path    C:\\MSG\\FTALK\n    TAG     FIDO.TALK\nend msgarea\n\n" +
            f3 + l1),
       ""},
      {"indentation and tabs",
       crlf(f1 +
            "MsgArea F2\n\tACS\tNormal\n  Desc Talk\n\tStyle squish Pub Echo\n"
            "Path C:\\MSG\\FTALK\n        Tag\t\tFIDO.TALK\nEnd MsgArea\n\n" +
            f3 + l1),
       ""},
      {"a comment inside a block",
       crlf(f1 +
            "MsgArea F2\n    ACS     Normal\n    ; the talk echo\n    Desc    Talk\n"
            "    Style   squish Pub Echo\n    Path    C:\\MSG\\FTALK\n    Tag     FIDO.TALK\n"
            "End MsgArea\n\n" +
            f3 + l1),
       ""},
      {"a blank line inside every block",
       crlf("MsgArea F1\n    ACS Normal\n\n    Tag FIDO.SYSOP\nEnd\n\nMsgArea F2\n    ACS "
            "Normal\n\n    Tag FIDO.TALK\nEnd\n\nMsgArea F3\n    ACS Normal\n\n    Tag "
            "FIDO.TEST\nEnd\n\n" +
            l1),
       ""},
      {"End alone",
       crlf(f1 + f2 + f3 +
            "MsgArea L1\n    ACS     Normal\n    Desc    Chat\n"
            "    Style   squish Pub Echo\n    Path    C:\\MSG\\LCHAT\n"
            "    Tag     LOC.CHAT\nEnd\n\n"),
       ""},
      {"LF line ends", f1 + f2 + f3 + l1,
       "the control file's lines end in LF alone, vostel's in CR LF: the blocks are compared line "
       "by line\r\n"},
      {"trailing blanks",
       crlf(f1 +
            "MsgArea F2   \n    ACS     Normal \n    Desc    Talk\t\n    Style   squish Pub "
            "Echo\n    Path    C:\\MSG\\FTALK  \n    Tag     FIDO.TALK   \nEnd MsgArea \n\n" +
            f3 + l1),
       ""},
      {"the last block without End",
       crlf(f1 + f2 + f3 +
            "MsgArea L1\n    ACS     Normal\n    Desc    Chat\n    Style   squish "
            "Pub Echo\n    Path    C:\\MSG\\LCHAT\n    Tag     LOC.CHAT\n"),
       ""},
      {"no blank line between blocks",
       crlf(f1 + "MsgArea F2\n    Tag FIDO.TALK\nEnd MsgArea\n" + f3 + l1), ""},
      {"an empty line before every block, as a template that begins with one writes it",
       crlf("\n" + f1 + f2 + f3 + l1.substr(0, l1.size() - 1)), ""},
      {"a comment after every End, as a tail writes it, and one after a block's own",
       crlf(f1 + "; ----\n" + f2 + "; ----\n" + f3 + "; ----\n; the last echo\n" + l1 + "; ----\n"),
       ""},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Write("fe.cfg", HandFastEcho());
    box.Write("msgarea.ctl", c.control);
    RunResult init = Init(box, {"--from", "msgarea.ctl", "-o", "learned.cfg", "fe.cfg"});
    EXPECT_EQ(init.exit_code, 0) << c.name << "\n" << init.err << box.Read("learned.cfg");
    // The one note expected in this table is the one about LF line ends, and with it the blocks
    // are compared by lines. A new case with another note would need its own field for this.
    std::string how = c.err.empty() ? "byte for byte" : "line by line";
    EXPECT_EQ(init.err, c.err + "Maximus reads the same 4 areas from both files; 4 of 4 blocks " +
                            how + "\r\n")
        << c.name;
    RunResult v = box.Run({"-clearned.cfg", "fe.cfg", "out.ctl"});
    ASSERT_EQ(v.exit_code, 0) << c.name << v.err;
    // vostel writes CR LF, so a control file with bare line feeds is compared with its converted
    // form; the others must come back as they were.
    std::string expected = c.err.empty() ? c.control : Crlf(c.control);
    // A last line without its line end gets one.
    if (expected.size() >= 2 && expected.substr(expected.size() - 2) != "\r\n") expected += "\r\n";
    EXPECT_EQ(box.Read("out.ctl"), expected) << c.name << "\n" << box.Read("learned.cfg");
  }
}

// Here almost every block needs exceptions: the levels, the spacing and the comments differ from
// block to block. The test checks the report, the shape of the learned setup and the control file
// written from it.
TEST(InitTest, LearnsASampleWhoseBlocksHoldTheirDocumentationAsComments) {
  // Four blocks of one group in the manner of a sample file: LF lines, "%"
  // comments inside the blocks that explain the keywords, tabs in some
  // lines, empty lines between the statements, levels of their own.
  const std::string header =
      "% A sample control file for the message areas.\n%\n% Each block is one area.\n\n";
  // This comment stands outside the blocks but is still reproduced, because it can be kept as text
  // after the End of the first area. The header has no block before it and is lost.
  const std::string between = "% An area for everybody.\n\n";
  const std::string blocks[] = {
      "MsgArea 1\n        % ACS: the level a caller needs.\n\n        ACS     Guest\n\n"
      "        % Desc: what callers read.\n\n        Desc    Notes to the operator\n\n"
      "        % Style: storage, distribution, readers.\n        %\n"
      "        %       Squish, *.MSG, Local, Net, Echo, Pub, Pvt\n\n"
      "        Style   Squish Local Pvt\n\n\tPath\tAreas\\Private\n\n"
      "        % Renum Max: how many messages are kept.\n\n\tRenum Max       100\n"
      "End MsgArea\n\n",
      "MsgArea 2\n        ACS     Demoted\n\n\tDesc\tOpen talk\n"
      "        Style   Squish Local Pub Pvt\n        Path    Areas\\Public\n\n"
      "        % Keep 150 messages here\n        Renum Max       150\nEnd MsgArea\n\n",
      "MsgArea SUP\n\n        ACS     Operator\n        Desc    Support echo\n"
      "        Style   Squish Echo Pub\n\n        % Tag: the echo's name for the tosser.\n\n"
      "        Tag     SUPPORT\n\n        Path    Areas\\Support\n\n"
      "        %       Origin  . . A custom origin line\n\n\tRenum Max       100\n"
      "End MsgArea\n\n",
      "MsgArea NET\n        % The netmail area, reached as NET.\n\n\tACS\tOperator\n"
      "\tDesc\tNet mail\n\tPath\tAreas\\Net\n        Style   Net Pvt\n\n"
      "        Renum Max 100\nEnd MsgArea\n\n",
  };
  Sandbox box;
  // A line gives tag, group, storage, type, message limit, days, path and description. The
  // description comes last because it may hold blanks. All four areas are in group A, so they
  // share one template.
  box.Write("fe.txt",
            "revision 6\n"
            "area PRIVATE A squish matrix   100 0 Areas\\Private Notes to the operator\n"
            "area PUBLIC  A squish matrix   150 0 Areas\\Public  Open talk\n"
            "area SUPPORT A squish echomail 100 0 Areas\\Support Support echo\n"
            "area NETMAIL A squish netmail  100 0 Areas\\Net     Net mail\n");
  // make_fastecho turns the description into the binary file that vostel-init reads. Without it
  // nothing below can work, hence the ASSERT.
  ASSERT_EQ(box.RunProgram(MAKE_FASTECHO_BINARY, {"fe.txt", "fe.cfg"}).exit_code, 0);
  // The text goes in without Crlf, so its lines end in LF alone. That is what brings up the note
  // about line ends in the expected report.
  box.Write("msgarea.ctl", header + blocks[0] + between + blocks[1] + blocks[2] + blocks[3]);
  RunResult init = Init(box, {"--from", "msgarea.ctl", "-o", "learned.cfg", "fe.cfg"});
  EXPECT_EQ(init.exit_code, 2);  // the text before the first block is listed
  EXPECT_EQ(init.out, "");
  EXPECT_EQ(init.err,
            "lines 1-3: text outside the blocks, which vostel does not write: \"% A sample "
            "control file for the message areas.\" ...\r\n"
            "the control file's lines end in LF alone, vostel's in CR LF: the blocks are "
            "compared line by line\r\n"
            "Maximus reads the same 4 areas from both files; 4 of 4 blocks line by line\r\n");
  // The template holds the statements, the first block's, levels as written;
  // the comments are each block's own.
  std::string learned = box.Read("learned.cfg");
  // The level of group A is the one that two of the four blocks use, SUP and NET. Blocks 1 and 2
  // keep Guest and Demoted by other means.
  EXPECT_NE(learned.find(Crlf("#access A Operator\n")), std::string::npos) << learned;
  // The template takes its lines from block 1, with the name, description, path and limit turned
  // into placeholders. Guest stays as written, and the blank lines and comments are gone.
  EXPECT_NE(learned.find(Crlf("\n#template\nMsgArea %areanum%\n        ACS     Guest\n"
                              "        Desc    %desc%\n        Style   Squish Local Pvt\n"
                              "\tPath\t%path%\n\tRenum Max       %renmax%\n#end\n")),
            std::string::npos)
      << learned;
  // Block 2 spaces its Desc, Path and Renum lines differently from the template, so the exception
  // removes those three and has to bring them in again in the block's own form. Its ACS line
  // differs in the level alone and is replaced in place.
  EXPECT_NE(learned.find("\r\nPUBLIC -[        Desc] -[\tPath] -[\tRenum] *[        ACS|     "
                         "Demoted] $[~|]"),
            std::string::npos)
      << learned;
  RunResult v = box.Run({"-clearned.cfg", "fe.cfg", "out.ctl"});
  ASSERT_EQ(v.exit_code, 0) << v.err;
  // The comment between the blocks is the first area's, after its End.
  EXPECT_EQ(box.Read("out.ctl"), Crlf(blocks[0] + between + blocks[1] + blocks[2] + blocks[3]));
}

// The report is compared whole, so the order of its lines counts too: first the blocks by line
// number, then areas without a block, then what Maximus reads differently, then the totals.
TEST(InitTest, ListsWhatItCannotReproduceWithTheReason) {
  const std::string f1 = Block("F1", "FIDO.SYSOP", "C:\\MSG\\FSYSOP", "Sysops");
  const std::string f3 = Block("F3", "FIDO.TEST", "C:\\MSG\\FTEST", "Test");
  const std::string l1 = Block("L1", "LOC.CHAT", "C:\\MSG\\LCHAT", "Chat");
  Sandbox box;
  box.Write("fe.cfg", HandFastEcho());
  // Comments between blocks, a block of an area that FastEcho does not hold,
  // a block with a blank line of its own (an exception adds it), a name too
  // long, and an area (FIDO.TALK) that the control file lacks.
  box.Write("msgarea.ctl",
            Crlf("; areas of the system\n" + f1 +
                 "MsgArea GONE\n    Tag OLD.AREA\nEnd MsgArea\n\n; ----\n" +
                 "MsgArea F3\n    ACS     Normal\n\n    Tag     FIDO.TEST\nEnd MsgArea\n\n" +
                 "MsgArea LOCALCHAT1\n    Tag LOC.CHAT\nEnd MsgArea\n\n"));
  RunResult init = Init(box, {"--from", "msgarea.ctl", "-o", "learned.cfg", "fe.cfg"});
  EXPECT_EQ(init.exit_code, 2);
  EXPECT_EQ(init.err,
            "line 1: text outside the blocks, which vostel does not write: \"; areas of the "
            "system\"\r\n"
            "line 10: block GONE (OLD.AREA): no area of the FastEcho file has its tag or path; "
            "keep the block in a hand-kept file that the main control file includes beside this "
            "one\r\n"
            "line 21: block LOCALCHAT1 (LOC.CHAT): not reproduced: its name \"LOCALCHAT1\" has "
            "more than 9 characters, the most that vostel gives\r\n"
            "area FIDO.TALK (group F): the control file has no block for it; vostel writes it "
            "with its group's learned template, named NEW1\r\n"
            "line 21: Maximus reads area LOCALCHAT1 (LOC.CHAT) as NEW2 from the learned setup's "
            "control file\r\n"
            "Maximus reads area NEW1 (FIDO.TALK) from the learned setup's control file, not from "
            "the control file\r\n"
            "the control file has blocks for 3 of the FastEcho file's 4 areas; of the other 1, "
            "vostel writes 1 with their group's learned template and leaves out 0 (of groups "
            "without a block here, passed through or of another storage)\r\n"
            "Maximus reads other areas from the two files (1 area added, 1 removed, 1 renamed, 0 "
            "moved, 0 changed, 2 unchanged, listed above); 2 of 4 blocks byte for byte, 2 listed "
            "above\r\n");
  // The report is also kept in the setup as comments, wrapped to the line width, so the text
  // searched for has a line break inside the sentence.
  std::string learned = box.Read("learned.cfg");
  EXPECT_NE(learned.find("; line 10: block GONE (OLD.AREA): no area of the FastEcho file has its "
                         "tag or\r\n; path; keep the block in a hand-kept file"),
            std::string::npos)
      << learned;
  (void)f3;
  (void)l1;
}

// A random setup whose blocks a control file can hold: MsgArea templates of
// varied lines, group templates and tails, levels, exceptions of every
// action, order lines with and without names.
std::string RandomSetup(std::mt19937& rng) {
  // Draws from 0 to n - 1. The bounds below must match the lengths of the arrays they index: a
  // line added to an array is not drawn until its bound grows, and one removed would let the index
  // run past the end.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* lines[] = {"    ACS %access%",
                         "    Desc    %desc%",
                         "    Style %storage% Pub Echo",
                         "    Style %storage% %areatype%",
                         "    Path %path%",
                         "    Tag %tag%",
                         "    Renum Max %renmax%",
                         "    Renum Days %rendays%",
                         "    ; kept by vostel",
                         ""};
  // Builds the text between #template and #end. The MsgArea line comes first because Blocks splits
  // the output there, and it is in lower case one time in four. One to six lines follow, drawn
  // with repeats, so a Tag line may occur twice or not at all.
  auto body = [&] {
    std::string text = pick(4) == 0 ? "msgarea %areanum%\n" : "MsgArea %areanum%\n";
    for (std::size_t n = 1 + pick(6); n > 0; --n) text += std::string(lines[pick(10)]) + "\n";
    // Most templates name the tag, as a tosser's areas need.
    if (pick(4) != 0) text += "    Tag %tag%\n";
    return text;
  };
  const char* tails[] = {"End MsgArea\n\n", "End MsgArea\n", "End\n", "end\n\n"};
  const char* groups[] = {"*", "A", "AB", "ABC", "BCD"};
  // "#access * Normal" gives a level to each group, so an ACS line can be filled in for groups
  // without a level of their own. The group letters drawn here decide which areas take part.
  std::string s = "#groups " + std::string(groups[pick(5)]) + "\n#access * Normal\n";
  if (pick(2) == 0) s += "#access B Worthy\n";
  s += "#template\n" + body() + "#end\n#tail\n" + tails[pick(4)] + "#end\n";
  if (pick(2) == 0) s += "#template C\n" + body() + "#end\n";
  if (pick(3) == 0) s += "#tail B\n" + std::string(tails[pick(4)]) + "#end\n";
  const char* masks[] = {"FIDO.*", "RU.*", "*", "*.SYSOP", "LOC.TALK", "?U.*", "FIDO.T*"};
  // Three of the nine entries are empty, so about a third of the order lines leave the naming to
  // vostel.
  const char* names[] = {"", "", "", " F1", " A9", " X", " E07", " 100", " R1"};
  s += "#order\n";
  for (std::size_t n = pick(5); n > 0; --n)
    s += std::string(masks[pick(7)]) + names[pick(9)] + "\n";
  // Three setups in four end the order with a mask that matches any tag; the others order only
  // what the masks before it match.
  if (pick(4) != 0) s += "*\n";
  s += "#end\n#exceptions\n";
  // The first characters are the actions: '-' removes a line, '*' and '$' change one and '+' adds
  // one. The entry on the Tag line writes a tag such as FIDO.X.RO that no area has, so its block
  // may match no area when it is learned. The round trip counts such rounds apart.
  const char* entries[] = {"-[    Desc]",
                           "*[    ACS |Sysop]",
                           "+[    Origin 2:5020/1 . Home]",
                           "$[    Tag|    Tag %tag%.RO]",
                           "-[Renum]",
                           "+[  ; note (50%%)]"};
  // Gives up to two exception lines with one to three actions each. The same action can be drawn
  // twice for one area.
  for (std::size_t n = pick(3); n > 0; --n) {
    s += std::string(masks[pick(7)]);
    for (std::size_t k = 1 + pick(3); k > 0; --k) s += std::string(" ") + entries[pick(6)];
    s += "\n";
  }
  return s + "#end\n";
}

fetest::FastEchoPlan RandomAreas(std::mt19937& rng) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* prefixes[] = {"FIDO.", "RU.", "LOC.", "SU."};
  const char* words[] = {"SYSOP", "TALK", "TEST", "X"};
  fetest::FastEchoPlan plan;
  plan.revision = pick(2) == 0 ? 4 : 6;
  plan.area_record_size = plan.revision == 4 ? 160 : 190;
  for (std::size_t i = 0, count = 1 + pick(14); i < count; ++i) {
    fetest::Area a;
    // One tag in four goes without its index. There are only 16 pairs of prefix and word, so two
    // areas can then share a tag, which the round trip expects to see reported.
    a.tag =
        std::string(prefixes[pick(4)]) + words[pick(4)] + (pick(4) != 0 ? std::to_string(i) : "");
    a.group = static_cast<std::uint8_t>(pick(4));
    a.storage = pick(10) == 0 ? 7 : (pick(3) == 0 ? 1 : 2);
    a.type = static_cast<std::uint8_t>(pick(5));
    a.renmax = static_cast<std::uint16_t>(pick(3) == 0 ? 65535 : pick(500));
    a.rendays = static_cast<std::uint16_t>(pick(60));
    // One area in eight has no path. Together with shared tags and missing descriptions this makes
    // blocks that cannot be tied to one area.
    a.path = pick(8) == 0 ? "" : "/msg/a" + std::to_string(i);
    // The second condition belongs to the non-empty description. One in four of those holds a ';',
    // the character that starts a comment line in a control file.
    a.desc = pick(5) == 0 ? "" : "Area " + std::to_string(i) + (pick(4) == 0 ? "; more" : "");
    plan.areas.push_back(a);
  }
  return plan;
}

// The blocks of a control file vostel wrote: from a MsgArea line to the next.
std::multiset<std::string> Blocks(const std::string& ctl) {
  // A multiset, because two blocks may be equal line for line and each must count.
  std::multiset<std::string> blocks;
  std::string block;
  std::size_t at = 0;
  while (at < ctl.size()) {
    std::size_t end = ctl.find("\r\n", at);
    // Relies on each line ending in CR LF, as vostel writes them. The find gives the line without
    // its end, and at moves past both bytes.
    std::string line = ctl.substr(at, end - at);
    at = end + 2;
    std::string first = line.substr(0, line.find(' '));
    // RandomSetup sometimes writes "msgarea" in lower case, so the keyword is compared in upper
    // case. The line itself is kept as written.
    for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A MsgArea line closes the block before it. What follows an End, such as blank lines or
    // comments, therefore counts with the block above, and text before the first MsgArea line
    // becomes an entry of its own.
    if (first == "MSGAREA" && !block.empty()) {
      blocks.insert(block);
      block.clear();
    }
    block += line + "\n";
  }
  if (!block.empty()) blocks.insert(block);
  return blocks;
}

// A FastEcho description of the kind sysops have: netmail (sometimes two
// areas of one tag), the tosser's bad-mail and dupe areas, echoes of a few
// networks with dotted tags, some *.MSG, some passed through.
std::string RealisticFastEcho(std::mt19937& rng) {
  const char* words[] = {"SYSOP", "TALK", "TEST", "CHAT", "FILES", "LINUX", "OS2", "BBS",
                         "SOFT",  "NEWS", "HAM",  "PETS", "ADS",   "GAMES", "DEV"};
  // Pairs the first part of a tag with the letter of its group, so areas of one network share a
  // group, as the masks of a starter setup group them.
  const char* nets[][2] = {{"FIDO", "F"}, {"R50", "R"}, {"ZONE2", "Z"}, {"LOC", "L"}, {"AMI", "A"}};
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string text = std::string("revision ") + (pick(2) ? "4" : "6") + "\n" +
                     "area NETMAIL N msg netmail 0 0 C:\\FE\\NETMAIL Netmail\n";
  if (pick(2)) text += "area NETMAIL N msg netmail 0 0 C:\\FE\\NETMAIL2 Netmail two\n";
  text +=
      "area BADMAIL N squish matrix 200 0 C:\\MAX\\MSG\\BADMAIL Bad mail\n"
      "area DUPES N squish matrix 200 0 C:\\MAX\\MSG\\DUPES Duplicates\n";
  std::set<std::string> tags;
  const int limits[] = {0, 50, 200, 500, 65535};
  const int days[] = {0, 7, 30, 65535};
  // Draws 8 to 40 echoes. A tag drawn twice is skipped but still uses up its turn, so the file may
  // hold fewer.
  for (int i = 8 + pick(33); i > 0; --i) {
    const auto& net = nets[pick(5)];
    std::string tag = std::string(net[0]) + "." + words[pick(15)];
    if (pick(5) < 2) tag += std::string(".") + words[pick(15)];
    if (!tags.insert(tag).second) continue;
    // One echo in twenty is passed through; of the rest one in five is *.MSG and the others
    // Squish.
    std::string storage = pick(20) == 0 ? "passthru" : pick(5) == 0 ? "msg" : "squish";
    std::string path = tag;
    // The directory name is the tag without dots, cut to eight characters. FIDO.TALK gives
    // FIDOTALK, and so does FIDO.TALK.TEST, so two areas can have the same path and only their
    // tags tell them apart.
    path.erase(std::remove(path.begin(), path.end(), '.'), path.end());
    text += "area " + tag + " " + net[1] + " " + storage + " echomail " +
            std::to_string(limits[pick(5)]) + " " + std::to_string(days[pick(4)]) +
            " C:\\MAX\\MSG\\" + path.substr(0, 8) + " " + net[0] + " echo " + tag + "\n";
  }
  return text;
}

TEST(InitTest, RoundTripOverRealisticSetups) {
  // The starter setup with the changes a sysop makes to it (a comment line
  // in the tail, no Renum Days, a comment after Desc, other levels and an
  // added line for some areas), its control file learned from: the whole
  // file comes back, and the claim says so.
  std::mt19937 rng(2026);
  // Starting programs takes longer in the Windows runs, and each round starts six.
  const int rounds = kWindows ? 20 : 150;
  for (int round = 0; round < rounds; ++round) {
    Sandbox box;
    box.Write("fe.txt", RealisticFastEcho(rng));
    ASSERT_EQ(box.RunProgram(MAKE_FASTECHO_BINARY, {"fe.txt", "fe.cfg"}).exit_code, 0);
    ASSERT_EQ(Init(box, {"-o", "starter.cfg", "fe.cfg"}).exit_code, 0);
    std::string setup = box.Read("starter.cfg");
    // Changes the first match only and does nothing if the text is absent, so a change that does
    // not fit the starter leaves it as it was.
    auto replace = [&setup](const std::string& from, const std::string& to) {
      if (std::size_t at = setup.find(from); at != std::string::npos)
        setup.replace(at, from.size(), to);
    };
    if (rng() % 5 < 2) {
      replace("#tail\r\nEnd MsgArea\r\n\r\n#end", "#tail\r\nEnd MsgArea\r\n\r\n; ----\r\n#end");
    }
    if (rng() % 5 < 2) {
      // Removes the line from each template that has it. The 26 bytes are 4 blanks, the 20
      // characters of "Renum Days %rendays%" and CR LF; the count must change with the text
      // searched for.
      for (std::size_t at;
           (at = setup.find("    Renum Days %rendays%\r\n")) != std::string::npos;) {
        setup.erase(at, 26);
      }
    }
    if (rng() % 10 < 3)
      replace("    Desc    %desc%\r\n", "    Desc    %desc%\r\n    ; kept by hand\r\n");
    std::string exceptions;
    // Reads the description word by word and takes the word after each "area" as a tag. Tags
    // without a dot are the netmail, bad-mail and dupe areas, which get no exceptions.
    std::istringstream areas(box.Read("fe.txt"));
    for (std::string word, tag; areas >> word;) {
      if (word != "area" || !(areas >> tag) || tag.find('.') == std::string::npos) continue;
      // The two draws are independent, so an area can get both a new level and an added line, on
      // two exception lines for one tag.
      if (rng() % 7 == 0) exceptions += tag + " *[    ACS|     Worthy]\r\n";
      if (rng() % 20 == 0) exceptions += tag + " +[    Override MESSAGE Msg_Kill Sysop]\r\n";
    }
    // The exceptions go right below the section's first line, ahead of what the starter may have
    // there.
    replace("#exceptions\r\n", "#exceptions\r\n" + exceptions);
    box.Write("s.cfg", setup);
    std::string context = "round " + std::to_string(round) + "\n" + box.Read("fe.txt") + setup;
    ASSERT_EQ(box.Run({"-cs.cfg", "fe.cfg", "m.ctl"}).exit_code, 0) << context;
    // Learning is given m.ctl and the FastEcho file but not s.cfg, so all that the changes did has
    // to be found again from the control file.
    RunResult init = Init(box, {"--from", "m.ctl", "-o", "l.cfg", "fe.cfg"});
    EXPECT_EQ(init.exit_code, 0) << context << init.err;
    EXPECT_NE(init.err.find("Maximus reads the same "), std::string::npos) << context << init.err;
    ASSERT_EQ(box.Run({"-cl.cfg", "fe.cfg", "back.ctl"}).exit_code, 0) << context;
    // The learned setup may be worded differently from s.cfg. What counts is that both write the
    // same bytes.
    EXPECT_EQ(box.Read("back.ctl"), box.Read("m.ctl")) << context << box.Read("l.cfg");
  }
}

// Each round writes a control file with a random setup, learns from it, writes it again and checks
// the report against three sources: the blocks of both files, vostel-explain and the areas of the
// plan. The shares at the end keep the test from passing when most rounds are skipped or listed.
TEST(InitTest, RoundTripOverRandomSetups) {
  std::mt19937 rng(515);
  std::map<std::string, int> reasons;
  // converted counts the rounds in which a setup was learned. Each of these ends in exact (exit
  // code 0) or in listed (exit code 2).
  int converted = 0, exact = 0, listed = 0, same_bytes = 0, unmatched_rounds = 0;
  // Under wine every start of a program takes long: fewer rounds, but enough
  // for the share below to be judged (the first 60 hold 37 setups whose
  // blocks all have areas, too few for a bound of four in five).
  const int rounds = kWindows ? 100 : 300;
  for (int round = 0; round < rounds; ++round) {
    std::string setup = RandomSetup(rng);
    Sandbox box;
    box.Write("vostel.cfg", Crlf(setup));
    fetest::FastEchoPlan plan = RandomAreas(rng);
    box.Write("fe.cfg", fetest::BuildFastEcho(plan));
    RunResult first = box.Run({"fe.cfg", "first.ctl"});
    // A random setup may be one that vostel refuses or that writes no area. Such a round says
    // nothing about learning and is left out of the counts.
    if (first.exit_code != 0) continue;
    std::string ctl = box.Read("first.ctl");
    if (ctl.empty()) continue;
    RunResult init = Init(box, {"--from", "first.ctl", "-o", "learned.cfg", "fe.cfg"});
    std::string context = "round " + std::to_string(round) + "\n" + setup + "\n" + init.err;
    // With exit code 1 no setup was learned, so there is nothing to convert back; the round checks
    // just that the error has its usual form.
    if (init.exit_code == 1) {
      // Nothing of the control file that both files hold.
      ASSERT_TRUE(init.err.starts_with("vostel-init error: ")) << context;
      continue;
    }
    ++converted;
    RunResult second = box.Run({"-clearned.cfg", "fe.cfg", "second.ctl"});
    ASSERT_EQ(second.exit_code, 0) << context << second.err;
    std::string again = box.Read("second.ctl");
    // The final line's counts agree with the blocks vostel writes again.
    std::multiset<std::string> before = Blocks(ctl), after = Blocks(again);
    std::size_t same = 0;
    // Pairs off equal blocks one to one. A matched block is erased, so two equal blocks in the
    // first file need two in the second: with A, A before and A after, same is 1.
    for (const std::string& block : before) {
      auto it = after.find(block);
      if (it == after.end()) continue;
      ++same;
      after.erase(it);
    }
    // Earlier lines of the report can start with the same words, so the search runs from the end
    // to find the totals.
    std::size_t end = init.err.rfind("Maximus reads ");
    ASSERT_NE(end, std::string::npos) << context;
    std::string summary = init.err.substr(end);
    // The "; " in front and " of " behind pin the number down; otherwise 1 would also be found in
    // "11 of 12".
    std::string counts = "; " + std::to_string(same) + " of ";
    ASSERT_NE(summary.find(counts), std::string::npos) << context << summary;
    // What the compiler reads from both files, as vostel-explain --against
    // reads them, is what the last line says.
    RunResult against = Explain(box, {"-c", "learned.cfg", "--against", "first.ctl", "fe.cfg"});
    // The two programs must agree: exit code 0 from vostel-explain goes with the claim that the
    // same areas are read, and 2 with the claim of other areas.
    ASSERT_EQ(against.exit_code, summary.starts_with("Maximus reads the same ") ? 0 : 2)
        << context << against.out;
    if (against.exit_code == 2) {
      // Takes the last line of the output. Starting the search at size - 3 steps over the final CR
      // LF, which would otherwise be the match. The line still has its end, which the check below
      // cuts off before looking for the counts in the claim's brackets.
      std::string changes =
          against.out.substr(against.out.rfind("\r\n", against.out.size() - 3) + 2);
      ASSERT_NE(summary.find("(" + changes.substr(0, changes.size() - 2) + ", listed above)"),
                std::string::npos)
          << context << against.out;
    }
    // Blocks that no area matches (no Tag line, and no path or description
    // that one area alone has; a Tag line that an exception changed) are not
    // learned, and said so.
    bool unmatched =
        init.err.find("no area of the FastEcho file has its tag or path") != std::string::npos ||
        init.err.find("it has no Tag or Path line, nor the description of one area") !=
            std::string::npos;
    // Adds 1 for a round with such a block and 0 otherwise, however many blocks it has. The bound
    // at the end takes these rounds out of the total.
    unmatched_rounds += unmatched;
    if (unmatched)
      ++reasons
          ["(in rounds) a block whose area is not found (no Tag line, path or description of one "
           "area, or a Tag changed by an exception)"];
    if (init.exit_code == 0) {
      ++exact;
      // Nothing listed: every block again, in its place, and nothing more.
      ASSERT_FALSE(unmatched) << context;
      // Exit code 0 promises more than equal blocks: the order and the text around them must match
      // as well, so the whole files are compared.
      ASSERT_EQ(again, ctl) << context;
      ++same_bytes;
      continue;
    }
    ASSERT_EQ(init.exit_code, 2) << context;
    ++listed;
    std::istringstream lines(init.err);
    for (std::string line; std::getline(lines, line);) {
      std::size_t cut = line.find(": not reproduced: ");
      if (cut == std::string::npos) continue;
      // 18 is the length of ": not reproduced: ", so the reason starts right after it.
      std::string reason = line.substr(cut + 18);
      // A tag said to be shared is shared.
      const std::string shared = "another area of the FastEcho file has its tag \"";
      if (reason.starts_with(shared)) {
        std::string tag =
            reason.substr(shared.size(), reason.find('"', shared.size()) - shared.size());
        std::size_t holders = 0;
        // Counts the areas of the plan with this tag. The plan is what the FastEcho file was built
        // from, so the report is checked against the input and not against itself.
        for (const fetest::Area& a : plan.areas) holders += a.tag == tag;
        EXPECT_GE(holders, 2u) << context << tag;
      }
      // Cuts the reason at the first quote or at the carriage return that getline leaves. Reasons
      // that differ only in a quoted name are then counted under one key: its name "LOCALCHAT1"
      // has more than 9 characters is kept as "its name ".
      reason = reason.substr(0, reason.find_first_of("\"\r"));
      ++reasons[reason];
    }
  }
  std::string summary = "converted " + std::to_string(converted) + ", reproduced exactly " +
                        std::to_string(exact) + " (the whole file again " +
                        std::to_string(same_bytes) + "), with blocks listed " +
                        std::to_string(listed);
  for (const auto& [reason, count] : reasons) {
    summary += "\n  " + std::to_string(count) + " x " + reason;
  }
  std::cout << summary << "\n";
  // More than a third of the rounds must get as far as a learned setup: at least 101 of 300, or 34
  // of 100 under Windows.
  EXPECT_GT(converted, rounds / 3) << summary;
  // A block that no area matches is listed, and its round exits 2.
  EXPECT_GT(exact * 10, (converted - unmatched_rounds) * 8) << summary;
}

TEST(InitTest, BadInputsEndTheRunWithOneMessageAndWriteNothing) {
  std::string fastecho = ReadSource("examples/fastecho.cfg");
  fetest::FastEchoPlan cut;
  cut.areas = {EchoArea("ONE")};
  // The file ends before its one area can be read in full. The same file is used for learning and,
  // after the table, for the starter, and both must give the same message.
  cut.cut = 4644 + 100;
  // Pairs a control file and a FastEcho file with the one message they cause. The binary case
  // gives its length of 12 because the text holds a NUL: without it the string would end after the
  // 9 characters of "MsgArea X" and be a plain text file.
  struct Case {
    const char* name;
    std::string control;  // none: the starter
    std::string fastecho;
    std::string err;
  } cases[] = {
      {"binary control file", std::string("MsgArea X\0\x01\x02", 12), fastecho,
       "the control file is not a text file: it holds NUL bytes (msgarea.ctl)"},
      {"empty control file", "", fastecho, "the control file is empty (msgarea.ctl)"},
      {"no MsgArea", Crlf("; nothing\nTag FIDO\nEnd\n"), fastecho,
       "the control file holds no MsgArea block (msgarea.ctl)"},
      {"no block of the FastEcho file", Crlf("MsgArea X\n    Tag NOT.THERE\nEnd\n"), fastecho,
       "no block of the control file is an area of the FastEcho file (msgarea.ctl)"},
      {"broken FastEcho file, learning", ReadSource("examples/msgarea.ctl"),
       fetest::BuildFastEcho(cut), "unable to read areas"},
      {"FastEcho file too short", ReadSource("examples/msgarea.ctl"), "short",
       "config file corrupted"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Write("fe.cfg", c.fastecho);
    box.Write("msgarea.ctl", c.control);
    RunResult r = Init(box, {"--from", "msgarea.ctl", "-o", "new.cfg", "fe.cfg"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "vostel-init error: " + c.err + "\r\n") << c.name;
    // The error must come before the output file is created, and the control file must be left as
    // it was.
    EXPECT_FALSE(box.Exists("new.cfg")) << c.name;
    EXPECT_EQ(box.Read("msgarea.ctl"), c.control) << c.name;
  }
  Sandbox box;
  box.Write("fe.cfg", fetest::BuildFastEcho(cut));
  RunResult starter = Init(box, {"-o", "new.cfg", "fe.cfg"});
  EXPECT_EQ(starter.err, "vostel-init error: unable to read areas\r\n");
  EXPECT_FALSE(box.Exists("new.cfg"));
  EXPECT_EQ(Init(box, {"missing.cfg"}).err, "vostel-init error: FASTECHO config not found\r\n");
  // Puts a good FastEcho file in place first, so the missing control file is the only thing wrong
  // with the next run.
  box.Write("fe.cfg", fastecho);
  EXPECT_EQ(Init(box, {"--from", "missing.ctl", "fe.cfg"}).err,
            "vostel-init error: cannot open control file (missing.ctl)\r\n");
}

TEST(InitTest, NeverWritesOverAFileWithoutForce) {
  Sandbox box;
  box.Write("fe.cfg", ReadSource("examples/fastecho.cfg"));
  box.Write("mine.cfg", "keep me");
  RunResult kept = Init(box, {"-o", "mine.cfg", "fe.cfg"});
  EXPECT_EQ(kept.exit_code, 1);
  EXPECT_EQ(kept.err,
            "vostel-init error: output file exists (mine.cfg): give --force to write over it\r\n");
  EXPECT_EQ(box.Read("mine.cfg"), "keep me");
  // Uses the long form --output= where the run above uses -o, so both spellings are covered.
  RunResult forced = Init(box, {"--force", "--output=mine.cfg", "fe.cfg"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  // Output to a file and to standard output must be the same bytes.
  EXPECT_EQ(box.Read("mine.cfg"), Init(box, {"fe.cfg"}).out);
  // --force allows an existing file to be replaced but not the input that is being read.
  RunResult input = Init(box, {"--force", "-o", "fe.cfg", "fe.cfg"});
  EXPECT_EQ(input.err, "vostel-init error: output file is the same as an input file (fe.cfg)\r\n");
  EXPECT_EQ(box.Read("fe.cfg"), ReadSource("examples/fastecho.cfg"));
}

// The output file is checked before any work, so that nothing of the
// learning is printed before the error, and the control file learned from
// is an input that is never written over, --force or not.
TEST(InitTest, TheOutputFileIsCheckedBeforeTheWork) {
  Sandbox box;
  box.Write("fe.cfg", ReadSource("examples/fastecho.cfg"));
  const std::string control = ReadSource("examples/msgarea.ctl");
  box.Write("msgarea.ctl", control);
  box.Write("mine.cfg", "keep me");
  // Both inputs are good, so learning would have its report to print. Comparing standard error
  // whole shows that the run stopped before that.
  RunResult exists = Init(box, {"--from", "msgarea.ctl", "-o", "mine.cfg", "fe.cfg"});
  EXPECT_EQ(exists.exit_code, 1);
  EXPECT_EQ(exists.out, "");
  EXPECT_EQ(exists.err,
            "vostel-init error: output file exists (mine.cfg): give --force to write over it\r\n");
  RunResult same = Init(box, {"--force", "--from", "msgarea.ctl", "-o", "msgarea.ctl", "fe.cfg"});
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_EQ(same.err,
            "vostel-init error: output file is the same as an input file (msgarea.ctl)\r\n");
  EXPECT_EQ(box.Read("msgarea.ctl"), control);
  EXPECT_EQ(box.Read("mine.cfg"), "keep me");
  // Neither refused run may leave a new or temporary file behind.
  EXPECT_EQ(box.Listing(), "fe.cfg mine.cfg msgarea.ctl");
}

// A write that fails is an error, exit 1, one message; an earlier output
// file stays whole and no temporary file is left.
TEST(InitTest, AFailedWriteIsAnError) {
  if (kWindows) GTEST_SKIP() << "/dev/full and a file size limit are POSIX";
  Sandbox box;
  box.Write("fe.cfg", ReadSource("examples/fastecho.cfg"));
  // An undisturbed run gives the bytes that the last, forced run must write. The size check after
  // it makes sure that the limit of 1024 bytes below is really reached.
  const std::string setup = Init(box, {"fe.cfg"}).out;
  ASSERT_GT(setup.size(), 1024u);
  // Only standard output goes to the full device; standard error stays captured, so the message
  // can still be read.
  RunResult full = box.RunProgram(VOSTEL_INIT_BINARY, {"fe.cfg"},
                                  {Stream::kCaptured, Stream::kFull, Stream::kCaptured});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "vostel-init error: cannot write standard output\r\n");
  Handles disk;
  disk.file_size_limit = 1024;
  // The first run would create a file and the second would replace one. mine.cfg is a bystander in
  // the first and the target in the second, and must hold its old text after both.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "new.cfg", "fe.cfg"},
        std::vector<std::string>{"--force", "-o", "mine.cfg", "fe.cfg"}}) {
    box.Write("mine.cfg", "keep me");
    RunResult r = box.RunProgram(VOSTEL_INIT_BINARY, args, disk);
    EXPECT_EQ(r.exit_code, 1) << args[1];
    // The FastEcho file is the last argument and the output name the one before it, so size - 2
    // finds the name in both lists.
    EXPECT_EQ(r.err,
              "vostel-init error: cannot write output file (" + args[args.size() - 2] + ")\r\n");
    EXPECT_EQ(box.Read("mine.cfg"), "keep me");
    EXPECT_EQ(box.Listing(), "fe.cfg mine.cfg");
  }
  // The same command without the limit succeeds, which shows that the limit was the cause of the
  // failure and that the failed run left nothing in the way.
  RunResult forced = Init(box, {"--force", "-o", "mine.cfg", "fe.cfg"});
  EXPECT_EQ(forced.exit_code, 0);
  EXPECT_EQ(box.Read("mine.cfg"), setup);
  EXPECT_EQ(box.Listing(), "fe.cfg mine.cfg");
}

TEST(InitTest, CommandLine) {
  Sandbox box;
  RunResult help = Init(box, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // rfind with position 0 looks at the start of the text only, so the result 0 means that the
  // output begins with this line.
  EXPECT_EQ(help.out.rfind("usage: vostel-init [options] fastecho.cfg\r\n", 0), 0u);
  RunResult version = Init(box, {"-V"});
  // The build date follows, which changes from build to build, so the check stops before it.
  EXPECT_EQ(version.out.rfind("vostel-init version 1.5, built ", 0), 0u);
  // Pairs arguments with the message they cause. An option with nothing after its '=' counts as
  // one without an argument, and the message repeats it as typed, with the '='.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "no FastEcho file given (see vostel-init --help)"},
      {{"-x", "fe.cfg"}, "unknown option '-x' (see vostel-init --help)"},
      {{"--from"}, "missing argument to '--from' (see vostel-init --help)"},
      {{"--from=", "fe.cfg"}, "missing argument to '--from=' (see vostel-init --help)"},
      {{"fe.cfg", "out.cfg"}, "unexpected operand 'out.cfg' (see vostel-init --help)"},
  };
  for (const Case& c : cases) {
    RunResult r = Init(box, c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vostel-init error: " + c.err + "\r\n");
  }
}

// The README's section on vostel-init: each "init-console" block is a command
// and what it says on standard error, and each "text" block stands in a
// setup file that the section's commands write (comments and blank lines
// aside).
TEST(InitTest, TheReadmeShowsWhatTheProgramWrites) {
  std::string readme = ReadSource("README.md");
  std::size_t begin = readme.find("\n## vostel-init");
  ASSERT_NE(begin, std::string::npos);
  // Starts one byte further so as not to find the same heading again. If this is the last section,
  // the result is npos and substr takes the rest of the file.
  std::size_t end = readme.find("\n## ", begin + 1);
  std::istringstream in(readme.substr(begin, end - begin));
  Sandbox box;
  // The README's commands name the files under examples/, so the sandbox needs the same layout.
  std::filesystem::create_directory(box.dir() / "examples");
  for (const char* name : {"examples/fastecho.cfg", "examples/msgarea.ctl"}) {
    box.Write(name, ReadSource(name));
  }
  ASSERT_EQ(Init(box, {"-o", "starter.cfg", "examples/fastecho.cfg"}).exit_code, 0);
  std::string kind, text;
  int consoles = 0, texts = 0;
  // A small state machine: kind is empty outside a fenced block and holds the word after the
  // opening fence inside one. Lines are gathered in text until the closing fence, then the block
  // is checked by its kind; other kinds are passed over.
  for (std::string line; std::getline(in, line);) {
    // The opening fence must carry a kind, hence more than 3 characters.
    if (kind.empty() && line.starts_with("```") && line.size() > 3) {
      kind = line.substr(3);
      text.clear();
      continue;
    }
    if (kind.empty()) continue;
    if (line != "```") {
      text += line + "\n";
      continue;
    }
    if (kind == "init-console") {
      const std::string prompt = "$ vostel-init ";
      ASSERT_TRUE(text.starts_with(prompt)) << text;
      std::size_t command_end = text.find('\n');
      std::vector<std::string> args;
      // Splits the command at blanks without any quoting, so the README's commands must not need
      // quotes.
      std::istringstream words(text.substr(prompt.size(), command_end - prompt.size()));
      for (std::string word; words >> word;) args.push_back(word);
      RunResult r = Init(box, args);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.out, "");
      // What follows the command line in the block is its standard error, whole and in order.
      EXPECT_EQ(r.err, Crlf(text.substr(command_end + 1)));
      ++consoles;
    } else if (kind == "text") {
      // The setup files without their comments and blank lines.
      std::string written;
      // starter.cfg was written before the loop, while learned.cfg is left to the command shown in
      // the section. A text block quoting the learned setup must therefore stand below that
      // command.
      std::istringstream files(box.Read("starter.cfg") + box.Read("learned.cfg"));
      for (std::string l; std::getline(files, l);) {
        // The setups have CR LF line ends and getline removes only the line feed, so an empty line
        // is "\r" here.
        if (l != "\r" && !l.starts_with(";")) written += l + "\n";
      }
      EXPECT_NE(written.find(Crlf(text)), std::string::npos) << text;
      ++texts;
    }
    kind.clear();
  }
  // Without these counts the test would pass with nothing checked if the fences in the README were
  // renamed. Adding a block to the section means raising them.
  EXPECT_EQ(consoles, 1);
  EXPECT_EQ(texts, 3);
}

}  // namespace
}  // namespace e2e
