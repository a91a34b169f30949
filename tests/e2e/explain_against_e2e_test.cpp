// vostel-explain --against through the built binary: what the next run of
// vostel would change in the control file in place, one kind of change at a
// time on a small fixture, the three forms, LF and CR LF, and the errors.
#include <gtest/gtest.h>

#include "sandbox.h"

namespace e2e {
namespace {

// Runs the built vostel-explain in the sandbox. The tests name their files without a directory, so
// each name in args means a file that box.Write has put there.
RunResult Explain(const Sandbox& box, const std::vector<std::string>& args) {
  return box.RunProgram(VOSTEL_EXPLAIN_BINARY, args);
}

const char* const kSetup =
    "#groups *\n#access * Normal\n#template\nMsgArea %areanum%\n    ACS     %access%\n"
    "    Style   %storage% Pub Echo\n    Path    %path%\n    Tag     %tag%\n#end\n"
    "#tail\nEnd MsgArea\n#end\n#order\n* A1\n#end\n";

// The path ends in what follows the first dot of the tag: FIDO.ONE gives C:\MSG\ONE. For a tag
// without a dot, find returns npos, npos + 1 wraps to 0 and the whole tag is taken. Block builds
// its Path line with the same expression, so the two have to change together.
fetest::Area Area(const std::string& tag) {
  fetest::Area a = EchoArea(tag);
  a.path = "C:\\MSG\\" + tag.substr(tag.find('.') + 1);
  return a;
}

// Gives one block as the template and tail of kSetup write it, blank for blank. The spacing must
// follow kSetup, or a block meant to be identical would be reported as written in other lines.
// Another acs gives a block whose ACS value differs from the new one.
std::string Block(const std::string& name, const std::string& tag,
                  const std::string& acs = "Normal") {
  return "MsgArea " + name + "\n    ACS     " + acs +
         "\n    Style   squish Pub Echo\n    Path    " + "C:\\MSG\\" +
         tag.substr(tag.find('.') + 1) + "\n    Tag     " + tag + "\nEnd MsgArea\n";
}

// The FastEcho file holds FIDO.ONE, FIDO.TWO, FIDO.THREE; vostel writes them
// as A1, A2, A3.
TEST(ExplainAgainstTest, EachKindOfChangeOnASmallFixture) {
  // Each string ends in "End MsgArea\n", 12 characters, and the case of the block without End cuts
  // exactly those off a1. The block A1 then runs on into the lines of A2 and is reported with the
  // tag FIDO.TWO.
  const std::string a1 = Block("A1", "FIDO.ONE"), a2 = Block("A2", "FIDO.TWO"),
                    a3 = Block("A3", "FIDO.THREE");
  // The code is 2 as soon as an area is added, removed, renamed, moved or changed, and 0
  // otherwise. A block that only stands in other lines keeps 0 and counts as unchanged, with a
  // line of its own before the summary.
  struct Case {
    const char* name;
    std::string in_place;
    int code;
    std::string out;
  } cases[] = {
      {"what vostel writes", Crlf(a1 + a2 + a3), 0,
       "0 areas added, 0 removed, 0 renamed, 0 moved, 0 changed, 3 unchanged\r\n"},
      {"the same in LF line ends", a1 + a2 + a3, 0,
       "0 areas added, 0 removed, 0 renamed, 0 moved, 0 changed, 3 unchanged\r\n"},
      {"an area added before others renames them",
       Crlf(Block("A1", "FIDO.ONE") + Block("A2", "FIDO.THREE")), 2,
       "Renamed (1):\r\n"
       "  FIDO.THREE: A2 -> A3 (line 7 of msgarea.ctl, line 13 of the new control file)\r\n"
       "Added (1):\r\n"
       "  FIDO.TWO: A2 (line 7 of the new control file)\r\n"
       "1 area added, 0 removed, 1 renamed, 0 moved, 0 changed, 1 unchanged\r\n"},
      {"a block vostel does not write is removed",
       Crlf(a1 + "; kept by hand\nMsgArea LOCAL\n    Path C:\\MSG\\LOCAL\nEnd\n" + a2 + a3), 2,
       "Removed (1):\r\n"
       "  (no tag): LOCAL (line 8 of msgarea.ctl)\r\n"
       "0 areas added, 1 removed, 0 renamed, 0 moved, 0 changed, 3 unchanged\r\n"},
      {"a value that changes, with the old and the new line",
       Crlf(a1 + Block("A2", "FIDO.TWO", "Worthy") + a3), 2,
       "Changed (1):\r\n"
       "  FIDO.TWO (A2):\r\n"
       "    ACS\r\n"
       "      - line 8: \"    ACS     Worthy\"\r\n"
       "      + line 8: \"    ACS     Normal\"\r\n"
       "0 areas added, 0 removed, 0 renamed, 0 moved, 1 changed, 2 unchanged\r\n"},
      {"areas in another order", Crlf(a3 + a1 + a2), 2,
       "Moved (1):\r\n"
       "  FIDO.THREE (A3): area 1 of msgarea.ctl, area 3 of the new control file\r\n"
       "0 areas added, 0 removed, 0 renamed, 1 moved, 0 changed, 2 unchanged\r\n"},
      {"a block without End takes the next block's lines",
       Crlf(a1.substr(0, a1.size() - 12) + a2 + a3), 2,
       "Renamed (1):\r\n"
       "  FIDO.TWO: A1 -> A2 (line 1 of msgarea.ctl, line 7 of the new control file)\r\n"
       "Added (1):\r\n"
       "  FIDO.ONE: A1 (line 1 of the new control file)\r\n"
       "1 area added, 0 removed, 1 renamed, 0 moved, 0 changed, 1 unchanged\r\n"},
      {"a block written by hand that the setup writes too is kept",
       Crlf(a1 +
            "msgarea A2\n\tTag FIDO.TWO\n\tpath C:\\MSG\\TWO\\\n\tstyle Echo\n\tACS "
            "Normal\nend\n" +
            a3),
       0,
       "1 block would be written in other lines, which Maximus reads the same.\r\n"
       "0 areas added, 0 removed, 0 renamed, 0 moved, 0 changed, 3 unchanged\r\n"},
      {"other lines that Maximus reads the same", Crlf(a1 + "\n" + a2 + a3), 0,
       "1 block would be written in other lines, which Maximus reads the same.\r\n"
       "0 areas added, 0 removed, 0 renamed, 0 moved, 0 changed, 3 unchanged\r\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Write("vostel.cfg", Crlf(kSetup));
    // The setup and the FastEcho file are the same in each case, so the differences come from
    // in_place alone. Where FIDO.TWO is missing there, FIDO.THREE stands as A2 and has to become
    // A3.
    box.Write("fe.cfg", FastEchoWith({Area("FIDO.ONE"), Area("FIDO.TWO"), Area("FIDO.THREE")}));
    // Written without Crlf, since the cases choose their own line ends and one of them is in LF.
    box.Write("msgarea.ctl", c.in_place);
    RunResult r = Explain(box, {"-c", "vostel.cfg", "--against", "msgarea.ctl", "fe.cfg"});
    EXPECT_EQ(r.exit_code, c.code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    // The comparison must leave the control file as it was, so its bytes are read back after the
    // run.
    EXPECT_EQ(box.Read("msgarea.ctl"), c.in_place) << c.name;
  }
}

// Renamed, added, removed and changed at once, in the three forms.
TEST(ExplainAgainstTest, TheThreeForms) {
  Sandbox box;
  box.Write("vostel.cfg", Crlf(kSetup));
  box.Write("fe.cfg", FastEchoWith({Area("FIDO.ONE"), Area("FIDO.TWO"), Area("FIDO.THREE")}));
  box.Write("msgarea.ctl", Crlf(Block("A1", "FIDO.ONE", "Worthy") + Block("A2", "FIDO.THREE") +
                                "MsgArea OLD\n    Tag OLD.AREA\nEnd\n"));
  RunResult tsv =
      Explain(box, {"-c", "vostel.cfg", "--against", "msgarea.ctl", "--format=tsv", "fe.cfg"});
  EXPECT_EQ(tsv.exit_code, 2);
  // A field that does not apply stays empty but keeps its tab, so each row has nine fields. The
  // changed row names the lines where the two blocks start and gives the whole ACS lines as old
  // and new.
  EXPECT_EQ(tsv.out,
            "change\ttag\told_name\tnew_name\told_line\tnew_line\tvalue\told\tnew\r\n"
            "renamed\tFIDO.THREE\tA2\tA3\t7\t13\t\t\t\r\n"
            "added\tFIDO.TWO\t\tA2\t\t7\t\t\t\r\n"
            "removed\tOLD.AREA\tOLD\t\t13\t\t\t\t\r\n"
            "changed\tFIDO.ONE\tA1\tA1\t1\t1\tACS\t    ACS     Worthy\t    ACS     Normal\r\n");
  RunResult json =
      Explain(box, {"-c", "vostel.cfg", "--against", "msgarea.ctl", "-f", "json", "fe.cfg"});
  EXPECT_EQ(json.exit_code, 2);
  EXPECT_EQ(json.out,
            Crlf("{\"file\": \"msgarea.ctl\", \"renamed\": [\n"
                 "{\"tag\": \"FIDO.THREE\", \"old_name\": \"A2\", \"old_line\": 7, \"new_name\": "
                 "\"A3\", \"new_line\": 13}\n"
                 "], \"added\": [\n"
                 "{\"tag\": \"FIDO.TWO\", \"name\": \"A2\", \"line\": 7}\n"
                 "], \"removed\": [\n"
                 "{\"tag\": \"OLD.AREA\", \"name\": \"OLD\", \"line\": 13}\n"
                 "], \"moved\": [], \"changed\": [\n"
                 "{\"tag\": \"FIDO.ONE\", \"old_name\": \"A1\", \"old_line\": 1, \"new_name\": "
                 "\"A1\", \"new_line\": 1, \"values\": [\n"
                 "{\"value\": \"ACS\", \"old\": \"Worthy\", \"new\": \"Normal\", \"old_lines\": "
                 "[{\"line\": 2, \"text\": \"    ACS     Worthy\"}], \"new_lines\": [{\"line\": 2, "
                 "\"text\": \"    ACS     Normal\"}]}\n"
                 "]}\n"
                 "], \"stops\": [], \"summary\": {\"added\": 1, \"removed\": 1, \"renamed\": 1, "
                 "\"moved\": 0, \"changed\": 1, \"unchanged\": 0, \"other_lines\": 0}}\n"));
}

TEST(ExplainAgainstTest, Errors) {
  Sandbox box;
  box.Write("vostel.cfg", Crlf(kSetup));
  box.Write("fe.cfg", FastEchoWith({Area("FIDO.ONE")}));
  box.Write("bad.cfg", Crlf("#groups *\n#bogus\n"));
  // The cases also fix the order of the checks. The command line comes first: msgarea.ctl does not
  // exist here, yet the missing -c is what is reported. The errors of the setup file and of the
  // FastEcho file both come before that of missing.ctl.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--against", "msgarea.ctl", "fe.cfg"},
       "--against needs the setup file that vostel would convert with (-c) (see vostel-explain "
       "--help)"},
      {{"-c", "vostel.cfg", "--control", "x.ctl", "--against", "msgarea.ctl"},
       "--against compares with a control file what vostel would write: not with --control (see "
       "vostel-explain --help)"},
      {{"-c", "vostel.cfg", "--against", "missing.ctl", "fe.cfg"},
       "cannot open the control file (missing.ctl)"},
      {{"-c", "bad.cfg", "--against", "missing.ctl", "fe.cfg"},
       "(on config line 2): unknown command (#bogus)"},
      {{"-c", "vostel.cfg", "--against", "missing.ctl", "none.cfg"}, "FASTECHO config not found"},
  };
  for (const Case& c : cases) {
    RunResult r = Explain(box, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.err;
    // A failed run leaves standard output empty, so a script cannot take part of a report for a
    // result.
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, "vostel-explain error: " + c.err + "\r\n");
  }
}

}  // namespace
}  // namespace e2e
