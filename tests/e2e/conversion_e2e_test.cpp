// Whole conversions through the built binary: the worked examples of order
// resolution, area blocks, exceptions and names; both FastEcho revisions; the
// debug listings in their place among the console notes.
#include <gtest/gtest.h>

#include "sandbox.h"

namespace e2e {
namespace {

// Runs the built vostel on small generated inputs and compares the control file and console text
// with literal expectations. Convert() puts the setup and a FastEcho file made from fetest::Area
// records into a new sandbox, runs the program there and returns the run's result together with
// the content of out.ctl, so a failed run can also be judged by what it left behind. Tests that
// need another revision, several runs or raw line ends drive a Sandbox themselves. No run here
// passes -k, so blocks written before an error stay in the output and are checked.
struct Conversion {
  RunResult run;
  std::string output;
};

// Converts `areas` (revision 6) with the setup `setup` (line feeds for CR LF).
Conversion Convert(const std::string& setup, const std::vector<fetest::Area>& areas,
                   std::vector<std::string> extra_args = {}) {
  // The sandbox lives for this call alone, so the run's result and the output are copied into the
  // Conversion before it goes out of scope.
  Sandbox box;
  box.Write("vostel.cfg", Crlf(setup));
  box.Write("fe.cfg", FastEchoWith(areas));
  // The two operands follow the caller's options; the vector was passed by value, so appending
  // leaves the caller's copy alone.
  extra_args.push_back("fe.cfg");
  extra_args.push_back("out.ctl");
  Conversion c;
  c.run = box.Run(extra_args);
  c.output = box.Read("out.ctl");
  return c;
}

// The order of the tags becomes the record order of the FastEcho file, which decides the names
// within one mask: LOC.TALK ahead of LOC.FAQ gives 100 and 101.
std::vector<fetest::Area> Areas(const std::vector<std::string>& tags) {
  std::vector<fetest::Area> areas;
  for (const std::string& tag : tags) areas.push_back(EchoArea(tag));
  return areas;
}

// One line per area and an empty tail, so the output is the plain list of names and tags in the
// order written. The text stops after the tail, and a test appends its own #order block.
const std::string kNameTag = "#groups *\n#template\n%areanum% %tag%\n#end\n#tail\n#end\n";

// In the first case ECHO.* takes 1 and 2, LOC.SYSOP is written as 50 ahead of the LOC.* areas
// although its line follows theirs, and the closing * goes on from 101 with 102. The second case
// drops that * and MISC.X disappears from the output. In the third, LOC.S* wins LOC.SYSOP from
// LOC.*, so it comes after LOC.TALK. Successors count up the trailing digits, keeping the zero in
// E07 to E08 and growing E99 to E100; a name without digits gets a 1, as MUF1.
TEST(ConversionTest, OrderResolutionWorkedExamples) {
  struct Case {
    std::string order;
    std::vector<std::string> tags;
    std::string output;
  } cases[] = {
      {"ECHO.*\nLOC.* 100\n@LOC.SYSOP 50\n*\n",
       {"LOC.SYSOP", "ECHO.CHAT", "LOC.TALK", "MISC.X", "LOC.FAQ", "ECHO.NEWS"},
       "1 ECHO.CHAT\n2 ECHO.NEWS\n50 LOC.SYSOP\n100 LOC.TALK\n101 LOC.FAQ\n102 MISC.X\n"},
      {"ECHO.*\nLOC.* 100\n@LOC.SYSOP 50\n",
       {"LOC.SYSOP", "ECHO.CHAT", "LOC.TALK", "MISC.X", "LOC.FAQ", "ECHO.NEWS"},
       "1 ECHO.CHAT\n2 ECHO.NEWS\n50 LOC.SYSOP\n100 LOC.TALK\n101 LOC.FAQ\n"},
      {"LOC.* 100\nLOC.S*\n", {"LOC.SYSOP", "LOC.TALK"}, "100 LOC.TALK\n101 LOC.SYSOP\n"},
      {"@ECHO.* 7\nECHO.* 20\n", {"ECHO.A", "ECHO.B"}, "7 ECHO.A\n8 ECHO.B\n"},
      // The literal count ranks *S above S?S on SSS.
      {"S?S\n*S\n", {"SSS"}, "1 SSS\n"},
      // Successors through explicit names.
      {"A* A9\nE* E07\nM* MUF\nZ* E99\n",
       {"A1", "A2", "E1", "E2", "M1", "M2", "Z1", "Z2"},
       "A9 A1\nA10 A2\nE07 E1\nE08 E2\nMUF M1\nMUF1 M2\nE99 Z1\nE100 Z2\n"},
  };
  for (const Case& c : cases) {
    Conversion r = Convert(kNameTag + "#order\n" + c.order, Areas(c.tags));
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.output, Crlf(c.output)) << c.order;
  }
  // S?S matches SSS but loses it to *S, and is still reported: the notice is about masks that
  // received no area. Searching from the preceding CR LF through the closing line pins it as a
  // whole line, directly before the end of the run.
  Conversion notice = Convert(kNameTag + "#order\nS?S\n*S\n", Areas({"SSS"}));
  EXPECT_NE(notice.run.out.find("\r\n* area mask [S?S] declared in order but not found\r\n"
                                "Operation Completed Ok\r\n"),
            std::string::npos);
}

// SYSOPAREA has exactly 9 characters and is accepted for ONE. Its successor SYSOPAREA1 has 10, so
// the run fails at TWO, when the first block is already in the file.
TEST(ConversionTest, NameTooLongAfterItsArea) {
  Conversion r = Convert(kNameTag + "#order\n* SYSOPAREA\n", Areas({"ONE", "TWO"}));
  EXPECT_EQ(r.run.err, "vostel error: area name too long [9 chars max] for [SYSOPAREA1]\r\n");
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_EQ(r.output, "SYSOPAREA ONE\r\n");
  EXPECT_FALSE(r.run.out.ends_with("Operation Completed Ok\r\n"));
}

// The tail holds an empty line, which must come out after every block as a bare CR LF.
TEST(ConversionTest, AreaBlockWorkedExample) {
  const std::string setup =
      "#groups *\n#template\nArea %areanum%\nTag %tag%\nType "
      "%areatype%\n#end\n#tail\nEnd\n\n#end\n";
  fetest::Area echo = EchoArea("RU.SYSOP");
  fetest::Area net = EchoArea("NETMAIL");
  net.type = 1;
  Conversion ok = Convert(setup + "#order\nRU.SYSOP\nNETMAIL\n", {echo, net});
  EXPECT_EQ(ok.output,
            "Area 1\r\nTag RU.SYSOP\r\nType echomail\r\nEnd\r\n\r\n"
            "Area 2\r\nTag NETMAIL\r\nType netmail\r\nEnd\r\n\r\n");
  // NETMAIL asks for the name 1, which RU.SYSOP already holds. The name is checked before the
  // block is written, so nothing of the second area reaches the file.
  Conversion clash = Convert(setup + "#order\nRU.SYSOP\nNETMAIL 1\n", {echo, net});
  EXPECT_EQ(clash.run.err, "vostel error: area name 1 [NETMAIL] already used in [RU.SYSOP]\r\n");
  EXPECT_EQ(clash.output, "Area 1\r\nTag RU.SYSOP\r\nType echomail\r\nEnd\r\n\r\n");
}

// Template, tail and access level each fall back to their default separately: IN.A has the default
// template with tail A, IN.B has template B with the default tail. IN.C has an empty template and,
// through the lower-case "c", an empty tail, so it writes nothing, yet it uses up the name 3 and
// IN.6 (group index 31) gets 4.
TEST(ConversionTest, GroupSlotsAreChosenIndependently) {
  std::vector<fetest::Area> areas = {EchoArea("IN.A", 0), EchoArea("IN.B", 1), EchoArea("IN.C", 2),
                                     EchoArea("IN.6", 31)};
  Conversion r = Convert(
      "#groups *\n#access B Worthy\n#template\nT0 %tag% %access%\n#end\n#template B\nTB %tag% "
      "%access%\n"
      "#end\n#template C\n#end\n#tail\nE0\n#end\n#tail A\nEA\n#end\n#tail c\n#end\n"
      "#template 6\nT6 %areanum%\n#end\n#order\n*\n",
      areas);
  EXPECT_EQ(r.output, "T0 IN.A sysop\r\nEA\r\nTB IN.B Worthy\r\nE0\r\nT6 4\r\nE0\r\n");
}

TEST(ConversionTest, ExceptionsWorkedExamples) {
  const std::string setup =
      "#groups *\n#template\nArea %areanum%\nTag %tag%\nLevel %access%\nPath %path%\n#end\n"
      "#tail\nEnd\n#end\n#order\n* 5\n#end\n#exceptions\n";
  // The - action drops the Level line although its text is given in lower case. The * action moves
  // the Path line to the end of the block and keeps "Path " before the new text, + appends a line,
  // and $ puts its second text in place of the whole Tag line. The appended lines stand before the
  // tail, and the three kinds of bracket work alike.
  Conversion r =
      Convert(setup + "RU.* -[level] *(Path |NEWDIR) +{Extra line} $[Tag|Tag %tag%.RO]\n",
              Areas({"RU.SYSOP"}));
  EXPECT_EQ(r.output, "Area 5\r\nPath NEWDIR\r\nExtra line\r\nTag RU.SYSOP.RO\r\nEnd\r\n");

  // One exception applies per area. RU.SYSOP matches all four lines and gets the most specific,
  // RU.SYS*; RU.TALK matches two equal RU.* lines and gets the first; FIDO.TALK is left with the
  // star.
  const std::string choice =
      "#groups *\n#template\n%tag%\n#end\n#tail\n#end\n#order\n*\n#end\n#exceptions\n"
      "* +[star]\nRU.* +[ru one]\nRU.SYS* +[ru sys]\nRU.* +[ru two]\n";
  Conversion c = Convert(choice, Areas({"RU.SYSOP", "RU.TALK", "FIDO.TALK"}));
  EXPECT_EQ(c.output, "RU.SYSOP\r\nru sys\r\nRU.TALK\r\nru one\r\nFIDO.TALK\r\nstar\r\n");

  // The bad token is raised when the exception is used, not when the setup is read: FIDO does not
  // match RU.* and its block is complete before RU.X ends the run.
  Conversion bad = Convert(setup + "RU.* -[%nope%]\n", Areas({"FIDO", "RU.X"}));
  EXPECT_EQ(bad.run.err, "vostel error: unknown token (nope%)\r\n");
  EXPECT_EQ(bad.output, "Area 5\r\nTag FIDO\r\nLevel sysop\r\nPath /msg/FIDO\r\nEnd\r\n");
}

TEST(ConversionTest, BothRevisions) {
  for (std::uint16_t revision : {4, 6}) {
    fetest::Area a = EchoArea("R.TAG", 1);
    a.storage = 1;
    a.type = 3;
    a.renmax = 65535;
    a.rendays = 12;
    // The token and the lone percent sign in this value must appear unchanged in the output, which
    // shows that inserted values are not expanded again.
    a.desc = "desc with %tag% and 50%";
    Sandbox box;
    box.Write("vostel.cfg",
              Crlf("#groups B\n#template\n%tag%|%path%|%desc%|%areatype%|%storage%|%renmax%|"
                   "%rendays%|%access%|%areanum%\n#end\n#tail\n#end\n#order\n*\n"));
    box.Write("fe.cfg", FastEchoWith({a}, revision));
    RunResult r = box.Run({"fe.cfg", "out.ctl"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(box.Read("out.ctl"),
              "R.TAG|/msg/R.TAG|desc with %tag% and 50%|matrix|*.msg|0|12|sysop|1\r\n");
    EXPECT_NE(r.out.find("revision " + std::to_string(revision) + "\r\n"), std::string::npos);
  }
}

// The line feed inside the description is turned into CR LF just like the template's own line
// ends, so the conversion covers inserted values too.
TEST(ConversionTest, EveryLineFeedBecomesCrLf) {
  fetest::Area a = EchoArea("LF");
  a.desc = "two\nlines";
  Conversion r = Convert("#groups *\n#template\n[%desc%]\n\n#end\n#tail\n#end\n#order\n*\n", {a});
  EXPECT_EQ(r.output, "[two\r\nlines]\r\n\r\n");
}

// The offset is printed in hexadecimal: 1224 is byte 4644. Group index 1 appears as the letter B,
// and the debug lines of the setup come before the FastEcho file is read.
TEST(ConversionTest, DebugListingsInTheirPlace) {
  Sandbox box;
  box.Write("vostel.cfg", Crlf("#groups A\n#template\nT %tag%\n#end\n#tail\n#end\n#order\n*\nNONE\n"
                               "#end\n#exceptions\n* -[x] +(y)\n#end\n"));
  fetest::Area skipped = EchoArea("SKIP", 1);
  box.Write("fe.cfg", FastEchoWith({EchoArea("KEEP"), skipped}));
  RunResult all = box.Run({"-ds", "-do", "-de", "fe.cfg", "out.ctl"});
  EXPECT_EQ(
      all.out,
      Notes({"Reading vostel setup (vostel.cfg)", "area template: T %tag%", "order: *",
             "order: NONE", "exceptions for [*]:", "\t-x", "\t+y",
             "Reading FASTECHO configuration file (fe.cfg)", "Fastecho configuration revision 6",
             "Area list found at offset 1224 (2 areas)",
             "* skipping area B:[SKIP]: group not included", "1 good areas readed in memory",
             "Saving MAXIMUS area configuration (out.ctl)",
             "* area mask [NONE] declared in order but not found", "Operation Completed Ok"}));
  RunResult quiet_t = box.Run({"-dt", "fe.cfg", "out.ctl"});
  EXPECT_EQ(quiet_t.out.find("skipping"), std::string::npos);
  EXPECT_NE(quiet_t.out.find("declared in order"), std::string::npos);
  RunResult quiet_r = box.Run({"-dr", "fe.cfg", "out.ctl"});
  EXPECT_NE(quiet_r.out.find("skipping"), std::string::npos);
  EXPECT_EQ(quiet_r.out.find("declared in order"), std::string::npos);
  // No line holds "x", so the deletion changes nothing, while "y" is still appended.
  EXPECT_EQ(box.Read("out.ctl"), "T KEEP\r\ny\r\n");
}

TEST(ConversionTest, SetupFileWithLfOnlyLineEnds) {
  // The whole file is one long line; its first word is the command.
  Sandbox box;
  // Written without Crlf(), since the bare line feeds are what is being tested.
  box.Write("vostel.cfg", "#groups *\n#template\nx\n#end\n#tail\n#end\n");
  box.Write("fe.cfg", FastEchoWith({EchoArea("A")}));
  RunResult r = box.Run({"fe.cfg", "out.ctl"});
  EXPECT_EQ(r.err, "vostel error: default template or tail not defined\r\n");
  EXPECT_FALSE(box.Exists("out.ctl"));
}

}  // namespace
}  // namespace e2e
