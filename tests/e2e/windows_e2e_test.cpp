// What differs on Windows: "/" introduces an option, the command line is one
// text that vostel splits itself (a quoted path may hold blanks), paths have
// drive letters and backslashes, file names ignore letter case and have short
// 8.3 forms, and standard output takes the notes' CR LF as it stands.
#include <gtest/gtest.h>

#include <filesystem>

#include "sandbox.h"

namespace e2e {
namespace {

const std::string kSetup = Crlf(
    "#groups A\n#template\nArea %areanum%\nTag %tag%\n#end\n#tail\nEnd\n#end\n#order\n*\n#end\n");
const std::string kOutput = "Area 1\r\nTag ONE\r\nEnd\r\n";

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kWindows) GTEST_SKIP() << "Windows only";
    box.Write("vostel.cfg", kSetup);
    box.Write("fe.cfg", FastEchoWith({EchoArea("ONE"), EchoArea("OTHER", 1)}));
  }
  // The notes of a run that reads `fe`, writes `out` and shows the skip notice.
  static std::vector<std::string> NotesOf(const std::string& setup, const std::string& fe,
                                          const std::string& out) {
    return {"Reading vostel setup (" + setup + ")",
            "Reading FASTECHO configuration file (" + fe + ")",
            "Fastecho configuration revision 6",
            "Area list found at offset 1224 (2 areas)",
            "* skipping area B:[OTHER]: group not included",
            "1 good areas readed in memory",
            "Saving MAXIMUS area configuration (" + out + ")",
            "Operation Completed Ok"};
  }
  Sandbox box;
};

TEST_F(WindowsTest, SlashOptions) {
  std::vector<std::string> notes = NotesOf("vostel.cfg", "fe.cfg", "out.ctl");
  notes.erase(notes.begin() + 4);  // the skip notice
  RunResult r = box.RunCommandLine("/k /dt fe.cfg out.ctl");
  EXPECT_EQ(r.out, Notes(notes));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(box.Read("out.ctl"), kOutput);
  // /k deletes a partly written file and keeps the earlier one; /x is no
  // option; a path may not begin with "/".
  box.Write(
      "vostel.cfg",
      Crlf("#groups *\n#template\nArea %areanum%\n#end\n#tail\n#end\n#order\nONE\nOTHER 1\n"));
  RunResult kill = box.RunCommandLine("fe.cfg out.ctl /k");
  EXPECT_EQ(kill.err, "vostel error: area name 1 [OTHER] already used in [ONE]\r\n");
  EXPECT_EQ(box.Read("out.ctl"), kOutput);
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  for (const char* bad : {"/x fe.cfg out.ctl", "/fe.cfg out.ctl", "/ fe.cfg out.ctl"}) {
    RunResult usage = box.RunCommandLine(bad);
    EXPECT_EQ(usage.exit_code, 1) << bad;
    EXPECT_EQ(usage.err.rfind("vostel error: invalid usage\r\n", 0), 0u) << bad;
  }
}

TEST_F(WindowsTest, DriveLetterPathsWithBackslashes) {
  std::string fe = box.Path("fe.cfg"), out = box.Path("out.ctl"), setup = box.Path("vostel.cfg");
  ASSERT_EQ(fe.substr(1, 2), ":\\") << fe;
  RunResult r = box.RunCommandLine("-c" + setup + " " + fe + " " + out);
  EXPECT_EQ(r.out, Notes(NotesOf(setup, fe, out)));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(box.Read("out.ctl"), kOutput);
}

TEST_F(WindowsTest, QuotedPathsWithBlanks) {
  std::filesystem::create_directory(box.dir() / "my dir");
  box.Write("my dir\\my setup.cfg", kSetup);
  box.Write("my dir\\fe.cfg", box.Read("fe.cfg"));
  RunResult r =
      box.RunCommandLine("\"-cmy dir\\my setup.cfg\" \"my dir\\fe.cfg\"\t\"my dir\\out file.ctl\"");
  EXPECT_EQ(r.out,
            Notes(NotesOf("my dir\\my setup.cfg", "my dir\\fe.cfg", "my dir\\out file.ctl")));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(box.Read("my dir\\out file.ctl"), kOutput);
  // Unquoted, the blank ends the argument: three paths.
  RunResult usage = box.RunCommandLine("my dir\\fe.cfg out.ctl");
  EXPECT_EQ(usage.err.rfind("vostel error: invalid usage\r\n", 0), 0u);
  // A quotation mark that no blank follows stays in the argument: no escapes,
  // no joining of quoted pieces as in the C runtime's own splitting.
  RunResult kept = box.RunCommandLine("fe.cfg \"out.ctl\"x");
  EXPECT_EQ(kept.err, "vostel error: cannot create output file (out.ctl\"x)\r\n");
  EXPECT_FALSE(box.Exists("out.ctlx"));
}

TEST_F(WindowsTest, OutputNamedAsAnInputAnotherWay) {
  box.Write("a long setup name.cfg", kSetup);
  std::string short_name = box.ShortName("a long setup name.cfg");
  ASSERT_NE(short_name, "a long setup name.cfg");
  std::filesystem::create_hard_link(box.dir() / "fe.cfg", box.dir() / "link.cfg");
  std::string fe = box.Read("fe.cfg");
  const std::vector<std::vector<std::string>> cases = {
      {"fe.cfg", "FE.CFG"},
      {"fe.cfg", "Fe.Cfg"},
      {"fe.cfg", ".\\fe.cfg"},
      {"fe.cfg", box.Path("FE.cfg")},
      {"fe.cfg", "link.cfg"},
      {"-ca long setup name.cfg", "fe.cfg", short_name},
      {"-cA LONG SETUP NAME.CFG", "fe.cfg",
       "..\\" + box.dir().filename().string() + "\\" + short_name},
  };
  for (std::vector<std::string> args : cases) {
    const std::string out = args.back();
    args.push_back("-k");
    RunResult r = box.Run(args);
    EXPECT_EQ(r.err, "vostel error: output file is the same as an input file (" + out + ")\r\n");
    EXPECT_EQ(r.exit_code, 1);
  }
  EXPECT_EQ(box.Read("fe.cfg"), fe);
  EXPECT_EQ(box.Read("a long setup name.cfg"), kSetup);
}

TEST_F(WindowsTest, ReadOnlyOutputFile) {
  box.Write("out.ctl", "an earlier control file\r\n");
  std::filesystem::permissions(box.dir() / "out.ctl", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  for (const char* kill : {"-dr", "/k"}) {
    RunResult r = box.Run({kill, "fe.cfg", "out.ctl"});
    std::vector<std::string> notes = NotesOf("vostel.cfg", "fe.cfg", "out.ctl");
    notes.pop_back();
    EXPECT_EQ(r.out, Notes(notes));
    EXPECT_EQ(r.err, "vostel error: cannot create output file (out.ctl)\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(box.Read("out.ctl"), "an earlier control file\r\n");
  }
}

TEST_F(WindowsTest, EveryNoteEndsInOneCrLfInAFileAndAPipe) {
  std::vector<std::string> notes = NotesOf("vostel.cfg", "fe.cfg", "out.ctl");
  notes.insert(notes.begin() + 1, {"area template: Area %areanum%", "area template: Tag %tag%",
                                   "area template: End", "order: *"});
  // Notes() writes each line end as CR LF, once.
  RunResult file = box.Run({"-ds", "-do", "fe.cfg", "out.ctl"});
  EXPECT_EQ(file.out, Notes(notes));
  EXPECT_EQ(file.out.find("\r\r"), std::string::npos);
  RunResult pipe = box.RunReadingLines({"-ds", "-do", "fe.cfg", "out.ctl"}, 1000);
  EXPECT_EQ(pipe.out, Notes(notes));
  EXPECT_EQ(pipe.exit_code, 0);
}

}  // namespace
}  // namespace e2e
