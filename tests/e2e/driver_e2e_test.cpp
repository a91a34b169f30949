// The driver through the built binary: usage errors, the output file's
// creation, write failures, -k and the same-file guard.
#include <gtest/gtest.h>

#include <filesystem>

#include "sandbox.h"

namespace e2e {
namespace {

// The one order line is the mask * without a name, so it takes in both areas of the fixture and
// names count up from 1. With two template lines and one tail line, ONE becomes "Area 1", "Tag
// ONE", "End".
const std::string kSetup = Crlf(
    "#groups *\n#template\nArea %areanum%\nTag %tag%\n#end\n#tail\nEnd\n#end\n#order\n*\n#end\n");

const std::string kUsagePrefix = Crlf(
    "vostel error: invalid usage\n\nusage: vostel [options] fastecho.cfg msgarea.ctl\n\n"
    "-ds\t\tdebug display default setup\n-do\t\tdebug display area order\n"
    "-de\t\tdebug display exceptions\n-dr\t\tdo NOT display 'area skipped' warning\n"
    "-dt\t\tdo NOT display 'used in list, but not found' warning\n"
    "-c<name>\talternate config file <name>\n-k\t\tkill output file on errors\n\n");

// The ASSERT checks return from this helper only, which needs a void function; the calling test
// goes on to its next case. They also guard the string arithmetic: substr runs only once the
// prefix is known to be there.
void ExpectUsageError(const RunResult& r) {
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.err.rfind(kUsagePrefix, 0), 0u) << r.err;
  std::string rest = r.err.substr(kUsagePrefix.size());
  // One version line, then the blank line of the message's own line end.
  ASSERT_TRUE(rest.ends_with("\r\n\r\n")) << rest;
  // The ends_with check above proves at least four bytes, so the subtraction cannot wrap. With
  // both line ends cut off, a newline still found in the rest would mean more than one version
  // line.
  std::string version = rest.substr(0, rest.size() - 4);
  EXPECT_EQ(version.find('\n'), std::string::npos);
  EXPECT_NE(version.find("1.5"), std::string::npos);
}

// GoogleTest builds a new fixture for each test, so files a test adds or replaces in its box are
// not carried into the next one.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.Write("vostel.cfg", kSetup);
    box.Write("fe.cfg", FastEchoWith({EchoArea("ONE"), EchoArea("TWO")}));
  }
  // The notes up to the point where the output is about to be created. A successful run adds
  // "Operation Completed Ok", which callers append themselves; failing runs must stop here. The
  // counts fit the two areas of SetUp, so a test with other areas builds its own list.
  std::vector<std::string> NotesUntilSaving(const std::string& output) {
    std::vector<std::string> notes = ReadingNotes(2, 2);
    notes.push_back("Saving MAXIMUS area configuration (" + output + ")");
    return notes;
  }
  Sandbox box;
};

TEST_F(DriverTest, UsageErrors) {
  // Too few and too many file names, the latter also behind a valid option, which does not count
  // as a file name. Then come -d without its letter, -d with an unknown letter, and capitals,
  // since option letters are case-sensitive.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fe.cfg"},
      {"a", "b", "c"},
      {"-ds", "a", "b", "c"},
      {"-d", "a", "b"},
      {"-dx", "a", "b"},
      {"-K", "a", "b"},
      {"-DT", "a", "b"},
      {"-C", "a", "b"},
  };
  for (const auto& args : cases) ExpectUsageError(box.Run(args));
  // In most cases "b" stands where the output name goes, so its absence shows that a usage error
  // ends the run before anything is created.
  EXPECT_FALSE(box.Exists("b"));
}

TEST_F(DriverTest, NormalRunCreatesOrTruncatesTheOutput) {
  // The old content is far longer than the 44 bytes the run writes, so a file that was not
  // truncated would show leftover bytes at its end.
  box.Write("out.ctl", std::string(5000, 'x'));
  RunResult r = box.Run({"fe.cfg", "out.ctl", "-k"});
  std::vector<std::string> notes = NotesUntilSaving("out.ctl");
  notes.push_back("Operation Completed Ok");
  EXPECT_EQ(r.out, Notes(notes));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(box.Read("out.ctl"), "Area 1\r\nTag ONE\r\nEnd\r\nArea 2\r\nTag TWO\r\nEnd\r\n");
}

TEST_F(DriverTest, AbsolutePaths) {
  // On Windows a drive letter and backslashes: C:\...\fe.cfg.
  std::string fe = box.Path("fe.cfg"), out = box.Path("abs.ctl");
  RunResult r = box.Run({fe, out});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> notes = ReadingNotes(2, 2);
  // ReadingNotes gives the relative name, so only the entry that quotes the FastEcho path is
  // replaced.
  notes[1] = "Reading FASTECHO configuration file (" + fe + ")";
  notes.push_back("Saving MAXIMUS area configuration (" + out + ")");
  notes.push_back("Operation Completed Ok");
  EXPECT_EQ(r.out, Notes(notes));
  EXPECT_EQ(box.Read("abs.ctl"), "Area 1\r\nTag ONE\r\nEnd\r\nArea 2\r\nTag TWO\r\nEnd\r\n");
}

TEST_F(DriverTest, SlashBeginsAPath) {
  if (kWindows) GTEST_SKIP() << "on Windows \"/\" introduces an option (see WindowsTest)";
  RunResult missing = box.Run({"/nonexistent/x.cfg", box.Path("abs.ctl")});
  EXPECT_EQ(missing.err, "vostel error: FASTECHO config not found\r\n");
  EXPECT_EQ(missing.exit_code, 1);
}

TEST_F(DriverTest, OutputThatCannotBeCreated) {
  std::filesystem::create_directory(box.dir() / "adir");
  // The -dr pass is the run without -k: it keeps the argument count the same and changes no note
  // expected here. The -k pass shows that the failed run does not remove the directory.
  for (const char* kill : {"-dr", "-k"}) {
    RunResult r = box.Run({kill, "fe.cfg", "adir"});
    EXPECT_EQ(r.out, Notes(NotesUntilSaving("adir")));
    EXPECT_EQ(r.err, "vostel error: cannot create output file (adir)\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(std::filesystem::is_directory(box.dir() / "adir"));
  }
}

TEST_F(DriverTest, FailedWritesAreReported) {
  if (kWindows || !std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full, a device on which every write fails (POSIX)";
  }
  for (const char* kill : {"-dr", "-k"}) {
    // The whole output is only a few dozen bytes, yet the failure must still be reported and
    // "Operation Completed Ok" must not appear.
    RunResult r = box.Run({kill, "fe.cfg", "/dev/full"});
    EXPECT_EQ(r.out, Notes(NotesUntilSaving("/dev/full")));
    EXPECT_EQ(r.err, "vostel error: cannot write output file (/dev/full)\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // never deleted
  }
}

TEST_F(DriverTest, AFailedWriteComesBeforeALaterError) {
  if (kWindows || !std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full, a device on which every write fails (POSIX)";
  }
  // Areas A001... of about 1.8 KB each, then ZZZ given the name of the first:
  // the run ends with that name's error before ZZZ is written. With enough
  // areas the output has filled its first 64 KiB by then, and the write that
  // failed is what the run reports; with few, nothing has been written yet.
  const std::string filler(900, 'x');
  box.Write("vostel.cfg", Crlf("#groups *\n#template\nArea %areanum%\nTag %tag%\n; " + filler +
                               "\n; " + filler + "\n#end\n#tail\nEnd\n#end\n#order\nA*\nZZZ 1\n"));
  struct Case {
    unsigned areas;
    std::string err;
  };
  // A block is about 1831 bytes: 8 for the area line, 10 for the tag, 904 for each filler line and
  // 5 for the tail. 64 KiB is therefore passed within the 36th area: 100 and 50 areas get there
  // before ZZZ, while 2 areas make under 4 KB.
  const std::vector<Case> cases = {
      {100, "vostel error: cannot write output file (/dev/full)\r\n"},
      {50, "vostel error: cannot write output file (/dev/full)\r\n"},
      {2, "vostel error: area name 1 [ZZZ] already used in [A001]\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<fetest::Area> areas;
    for (unsigned i = 1; i <= c.areas; ++i) {
      char tag[8];
      // Three digits with leading zeros make the first tag A001, the one the name error quotes.
      // A100 with its terminator takes five of the eight bytes.
      std::snprintf(tag, sizeof tag, "A%03u", i);
      areas.push_back(EchoArea(tag));
    }
    areas.push_back(EchoArea("ZZZ"));
    box.Write("fe.cfg", FastEchoWith(areas));
    for (const char* kill : {"-dr", "-k"}) {
      RunResult r = box.Run({kill, "fe.cfg", "/dev/full"});
      // The extra one is ZZZ, which is read and counted although its block is never written.
      std::vector<std::string> notes = ReadingNotes(c.areas + 1, c.areas + 1);
      notes.push_back("Saving MAXIMUS area configuration (/dev/full)");
      EXPECT_EQ(r.out, Notes(notes)) << c.areas << " areas, " << kill;
      EXPECT_EQ(r.err, c.err) << c.areas << " areas, " << kill;
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }
  }
}

// Expects vostel.cfg to still hold kSetup, as SetUp leaves it. Each run has -k, so the comparisons
// after the loop cover both an input truncated on opening and one deleted after the error.
void ExpectSameFileError(const Sandbox& box, const std::vector<std::string>& outputs) {
  std::string fe = box.Read("fe.cfg");
  for (const std::string& out : outputs) {
    RunResult r = box.Run({"-k", "fe.cfg", out});
    std::vector<std::string> notes = ReadingNotes(2, 2);
    notes.push_back("Saving MAXIMUS area configuration (" + out + ")");
    EXPECT_EQ(r.out, Notes(notes));
    EXPECT_EQ(r.err, "vostel error: output file is the same as an input file (" + out + ")\r\n");
    EXPECT_EQ(r.exit_code, 1);
  }
  EXPECT_EQ(box.Read("fe.cfg"), fe);
  EXPECT_EQ(box.Read("vostel.cfg"), kSetup);
}

TEST_F(DriverTest, OutputMayNotBeAnInputFile) {
  // A hard link shares no path text with fe.cfg, so comparing names would not find it. Writing
  // through it would change fe.cfg, which the helper compares at the end.
  std::filesystem::create_hard_link(box.dir() / "fe.cfg", box.dir() / "link.cfg");
  ExpectSameFileError(box, {"fe.cfg", "vostel.cfg", "link.cfg", "./fe.cfg", box.Path("fe.cfg")});
}

TEST_F(DriverTest, OutputMayNotBeASymbolicLinkToAnInput) {
  if (kWindows) GTEST_SKIP() << "symbolic links need a privilege on Windows";
  // The relative target is resolved from the link's own directory, so it points to the setup file
  // in the box.
  std::filesystem::create_symlink("vostel.cfg", box.dir() / "sym.cfg");
  ExpectSameFileError(box, {"sym.cfg"});
}

TEST_F(DriverTest, KillDeletesAPartlyWrittenFileOnly) {
  // The second area's name is taken: the run ends after the first block.
  box.Write("vostel.cfg",
            Crlf("#groups *\n#template\nArea %areanum%\n#end\n#tail\n#end\n#order\nONE\nTWO 1\n"));
  // No out.ctl exists yet, so the listing shows that neither a partial output nor a temporary file
  // remains. The order of the runs matters: the next one, without -k, leaves the out.ctl that the
  // third finds as the earlier file.
  RunResult first = box.Run({"fe.cfg", "out.ctl", "-k"});
  EXPECT_EQ(first.exit_code, 1);
  EXPECT_EQ(box.Listing(), "fe.cfg vostel.cfg");
  RunResult keep = box.Run({"fe.cfg", "out.ctl"});
  EXPECT_EQ(keep.err, "vostel error: area name 1 [TWO] already used in [ONE]\r\n");
  EXPECT_EQ(keep.exit_code, 1);
  EXPECT_EQ(box.Read("out.ctl"), "Area 1\r\n");
  // With -k the partly written file goes and the earlier one stays.
  RunResult kill = box.Run({"fe.cfg", "out.ctl", "-k"});
  EXPECT_EQ(kill.exit_code, 1);
  EXPECT_EQ(box.Read("out.ctl"), "Area 1\r\n");
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  // An error before the output file is created leaves an existing one alone.
  box.Write("out.ctl", "earlier run");
  box.Write("vostel.cfg", Crlf("#bogus\n"));
  // The setup is rejected at its first line, before the output is touched, so even -k has nothing
  // to delete.
  RunResult early = box.Run({"-k", "fe.cfg", "out.ctl"});
  EXPECT_EQ(early.err, "vostel error: (on config line 1): unknown command (#bogus)\r\n");
  EXPECT_EQ(box.Read("out.ctl"), "earlier run");
}

TEST_F(DriverTest, AlternateSetupFile) {
  box.Write("other.cfg", kSetup);
  RunResult r = box.Run({"-cother.cfg", "fe.cfg", "out.ctl"});
  EXPECT_EQ(r.exit_code, 0);
  // Both setup files have the same content, so the output could not tell them apart; the first
  // note shows which one was read.
  EXPECT_EQ(r.out.rfind("Reading vostel setup (other.cfg)\r\n", 0), 0u);
  // The name must be joined to -c. A bare -c does not take fe.cfg as its value, so the two file
  // names still count as such and the run gets as far as opening the setup.
  RunResult empty = box.Run({"-c", "fe.cfg", "out.ctl"});
  EXPECT_EQ(empty.out, "Reading vostel setup ()\r\n");
  EXPECT_EQ(empty.err, "vostel error: cannot open my config file ()\r\n");
  // A directory exists but cannot serve as a setup file, and it gives the same message as a name
  // that cannot be opened.
  RunResult dir = box.Run({"-c.", "fe.cfg", "out.ctl"});
  EXPECT_EQ(dir.err, "vostel error: cannot open my config file (.)\r\n");
}

}  // namespace
}  // namespace e2e
