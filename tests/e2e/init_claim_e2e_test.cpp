// vostel-init's last line and exit code through the built binary, on control
// files whose blocks the compiler reads otherwise than their lines suggest:
// the claim is what the compiler reads from both files, checked on the setup
// as written (its head included).
#include <gtest/gtest.h>

#include "sandbox.h"

namespace e2e {
namespace {

// Runs the built vostel-init and hands back its exit code and both output streams, so the test
// judges what a user of the program would see.
RunResult Init(const Sandbox& box, const std::vector<std::string>& args) {
  return box.RunProgram(VOSTEL_INIT_BINARY, args);
}

// Puts all three areas in group 5, which the messages call group F. LOC.CHAT shares that group
// although its block is named L1, so a lost block of any of the three can be written with the one
// learned template. The tags and paths must stay equal to those in the test's blocks, since blocks
// are matched to areas by them.
std::string ThreeAreas() {
  std::vector<fetest::Area> areas;
  auto area = [](const std::string& tag, std::uint8_t group, std::string path, std::string desc) {
    fetest::Area a = EchoArea(tag, group);
    a.path = std::move(path);
    a.desc = std::move(desc);
    return a;
  };
  areas.push_back(area("FIDO.SYSOP", 5, "C:\\MSG\\FSYSOP", "Sysops"));
  areas.push_back(area("FIDO.TALK", 5, "C:\\MSG\\FTALK", "Talk"));
  areas.push_back(area("LOC.CHAT", 5, "C:\\MSG\\LCHAT", "Chat"));
  return FastEchoWith(areas);
}

// A block as vostel would write it, without its End line.
std::string Open(const std::string& name, const std::string& tag, const std::string& path) {
  // Leaves the block open so that a case can close it with kEnd or let the next block run into it.
  // A later Path or Tag line then replaces the earlier one.
  return "MsgArea " + name + "\n    ACS     Normal\n    Style   squish Pub Echo\n    Path    " +
         path + "\n    Tag     " + tag + "\n";
}
const std::string kEnd = "End MsgArea\n\n";

TEST(InitClaimTest, TheLastLineSaysWhatTheCompilerReadsFromBothFiles) {
  const std::string f1 = Open("F1", "FIDO.SYSOP", "C:\\MSG\\FSYSOP");
  const std::string f2 = Open("F2", "FIDO.TALK", "C:\\MSG\\FTALK");
  const std::string l1 = Open("L1", "LOC.CHAT", "C:\\MSG\\LCHAT");
  // Holds one control file with the whole standard error it must cause, in order. Code 0 needs the
  // same areas and nothing listed. Code 2 means that something was listed, even when the areas
  // agree, as with the long header line. With no End anywhere, F1 ends up with LOC.CHAT, the last
  // Tag, so 1 of 3 areas has a block and vostel writes the other 2 itself.
  struct Case {
    const char* name;
    std::string control;
    int code;
    std::string err;
  } cases[] = {
      {"every block back", Crlf(f1 + kEnd + f2 + kEnd + l1 + kEnd), 0,
       "Maximus reads the same 3 areas from both files; 3 of 3 blocks byte for byte\r\n"},
      {"a block without End in the middle: F1 takes the lines of F2",
       Crlf(f1 + f2 + kEnd + l1 + kEnd), 2,
       "area FIDO.SYSOP (group F): the control file has no block for it; vostel writes it with "
       "its group's learned template, named NEW1\r\n"
       "Maximus reads area NEW1 (FIDO.SYSOP) from the learned setup's control file, not from the "
       "control file\r\n"
       "the control file has blocks for 2 of the FastEcho file's 3 areas; of the other 1, "
       "vostel writes 1 with their group's learned template and leaves out 0 (of groups "
       "without a block here, passed through or of another storage)\r\n"
       "Maximus reads other areas from the two files (1 area added, 0 removed, 0 renamed, 0 "
       "moved, 0 changed, 2 unchanged, listed above); 2 of 2 blocks byte for byte\r\n"},
      {"no End anywhere: F1 takes every line, the last Tag counts", Crlf(f1 + f2 + l1), 2,
       "area FIDO.SYSOP (group F): the control file has no block for it; vostel writes it with "
       "its group's learned template, named NEW1\r\n"
       "area FIDO.TALK (group F): the control file has no block for it; vostel writes it with "
       "its group's learned template, named NEW2\r\n"
       "line 1: Maximus reads area F1 (LOC.CHAT) from the control file, not from the learned "
       "setup's control file\r\n"
       "Maximus reads area F1 (FIDO.TALK) from the learned setup's control file, not from the "
       "control file\r\n"
       "the control file has blocks for 1 of the FastEcho file's 3 areas; of the other 2, "
       "vostel writes 2 with their group's learned template and leaves out 0 (of groups "
       "without a block here, passed through or of another storage)\r\n"
       "Maximus reads other areas from the two files (1 area added, 1 removed, 0 renamed, 0 "
       "moved, 0 changed, 0 unchanged, listed above); 0 of 1 blocks byte for byte, 1 listed "
       "above\r\n"},
      {"a nameless block that moves",
       Crlf("MsgArea\n    ACS     Normal\n    Tag     LOC.CHAT\n" + kEnd + f1 + kEnd + f2 + kEnd),
       2,
       "line 1: block  (LOC.CHAT): not reproduced: its MsgArea line has no name\r\n"
       "line 1: Maximus reads a nameless area (LOC.CHAT) as NEW1 from the learned setup's "
       "control file\r\n"
       "line 1: Maximus reads a nameless area (LOC.CHAT) as area 1 of the control file and area "
       "3 of the learned setup's control file\r\n"
       "line 1: Maximus reads a nameless area (LOC.CHAT) with other values from the learned "
       "setup's control file: Path \"C:\\MSG\\LCHAT\" for \"\", Style \"Squish Pub Echo\" "
       "for \"Squish Pub\"\r\n"
       "Maximus reads other areas from the two files (0 areas added, 0 removed, 1 renamed, 1 "
       "moved, 1 changed, 2 unchanged, listed above); 2 of 3 blocks byte for byte, 1 listed "
       "above\r\n"},
      {"a header line of 1,101 bytes",
       Crlf("%" + std::string(1100, 'x') + "\n" + f1 + kEnd + f2 + kEnd + l1 + kEnd), 2,
       "line 1: text outside the blocks, which vostel does not write: \"%" +
           std::string(1100, 'x') +
           "\"\r\n"
           // The quote goes on in a second comment line: the setup reader
           // cuts no line of the setup's head.
           "Maximus reads the same 3 areas from both files; 3 of 3 blocks byte for byte\r\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Write("fe.cfg", ThreeAreas());
    box.Write("msgarea.ctl", c.control);
    RunResult init = Init(box, {"--from", "msgarea.ctl", "-o", "learned.cfg", "fe.cfg"});
    EXPECT_EQ(init.exit_code, c.code) << c.name;
    // The setup goes to learned.cfg through -o and the report to standard error, so standard
    // output must stay empty.
    EXPECT_EQ(init.out, "") << c.name;
    EXPECT_EQ(init.err, c.err) << c.name;
    // The comments at the setup's head hold the same last line.
    std::string setup = box.Read("learned.cfg");
    // The head wraps long messages over several comment lines. Joining them with single spaces
    // gives back the sentence as standard error has it, so it can be searched for whole.
    std::string unwrapped;
    // The head ends at the first line that starts with '#', the first section. Comments further
    // down do not count.
    for (std::size_t at = 0; at < setup.size() && setup[at] != '#';) {
      std::size_t end = setup.find("\r\n", at);
      if (setup.compare(at, 2, "; ") == 0) {
        unwrapped += (unwrapped.empty() ? "" : " ") + setup.substr(at + 2, end - at - 2);
      }
      at = end + 2;
    }
    // Drops the closing CR LF, then keeps what follows the last line feed. With a one-line report
    // rfind gives npos, and npos + 1 is 0, so the whole line is kept.
    std::string last = init.err.substr(0, init.err.size() - 2);
    last = last.substr(last.rfind('\n') + 1);
    // In the head the claim ends with a full stop and more text follows it, hence the added ". ".
    EXPECT_NE(unwrapped.find(last + ". "), std::string::npos) << c.name << "\n" << unwrapped;
  }
}

}  // namespace
}  // namespace e2e
