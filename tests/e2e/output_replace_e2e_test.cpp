// The control file that a run replaces, as a sysop sees it in a listing of
// the directory before and after: the new file when the run succeeds; when
// it fails (a full disk, an interrupt, a kill) the lines written so far in
// its place, or with -k the earlier file as it was; never a temporary file
// left behind. Links, devices and standard output are written in place.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "an earlier control file\r\n";

// Sets an environment variable of the test process while it lives.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    const char* before = std::getenv(name_.c_str());  // NOLINT(concurrency-mt-unsafe)
    before_ = before == nullptr ? "" : before;
    SetVariable(name_, value);
  }
  ~ScopedVariable() { SetVariable(name_, before_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  const std::string& before() const { return before_; }

 private:
  std::string name_;
  std::string before_;
};

// `areas` areas of about 1.8 KB each: a control file of `areas` blocks.
class OutputReplaceTest : public ::testing::Test {
 protected:
  void Convert(unsigned areas) {
    const std::string filler(900, 'x');
    box.Write("vostel.cfg", Crlf("#groups *\n#template\nArea %areanum%\nTag %tag%\n; " + filler +
                                 "\n; " + filler + "\n#end\n#tail\nEnd\n#end\n#order\n*\n"));
    std::vector<fetest::Area> list;
    whole.clear();
    for (unsigned i = 1; i <= areas; ++i) {
      char tag[8];
      std::snprintf(tag, sizeof tag, "A%03u", i);
      list.push_back(EchoArea(tag));
      whole += Crlf("Area " + std::to_string(i) + "\nTag " + tag + "\n; " + filler + "\n; " +
                    filler + "\nEnd\n");
    }
    box.Write("fe.cfg", FastEchoWith(list));
  }
  Sandbox box;
  std::string whole;  // the control file of a whole run
};

TEST_F(OutputReplaceTest, ASuccessfulRunReplacesTheFileAndKeepsItsPermissions) {
  Convert(3);
  RunResult fresh = box.Run({"-k", "fe.cfg", "out.ctl"});
  EXPECT_EQ(fresh.exit_code, 0);
  EXPECT_EQ(box.Read("out.ctl"), whole);
  box.Write("out.ctl", kEarlier);
  fs::permissions(box.dir() / "out.ctl",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  RunResult r = box.Run({"fe.cfg", "out.ctl"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(box.Read("out.ctl"), whole);
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  if (!kWindows) {
    EXPECT_EQ(fs::status(box.dir() / "out.ctl").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

// A symbolic link stays a link: the file it names is replaced, through a
// temporary file beside that file. A file of two names is written in place,
// so both names keep showing one file.
TEST_F(OutputReplaceTest, LinksStayWhatTheyAre) {
  Convert(2);
  fs::create_directory(box.dir() / "bbs");
  box.Write("bbs/msgarea.ctl", kEarlier);
  fs::create_hard_link(box.dir() / "bbs/msgarea.ctl", box.dir() / "second.ctl");
  RunResult hard = box.Run({"-k", "fe.cfg", "second.ctl"});
  EXPECT_EQ(hard.exit_code, 0);
  EXPECT_EQ(box.Read("second.ctl"), whole);
  EXPECT_EQ(box.Read("bbs/msgarea.ctl"), whole);
  EXPECT_TRUE(fs::equivalent(box.dir() / "second.ctl", box.dir() / "bbs/msgarea.ctl"));
  if (kWindows) return;  // symbolic links need a privilege on Windows
  fs::remove(box.dir() / "second.ctl");
  box.Write("bbs/msgarea.ctl", kEarlier);
  fs::create_symlink("bbs/msgarea.ctl", box.dir() / "link.ctl");
  RunResult sym = box.Run({"-k", "fe.cfg", "link.ctl"});
  EXPECT_EQ(sym.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(box.dir() / "link.ctl"));
  EXPECT_EQ(box.Read("bbs/msgarea.ctl"), whole);
  EXPECT_EQ(box.Listing(), "bbs fe.cfg link.ctl vostel.cfg");
}

TEST_F(OutputReplaceTest, StandardOutputAndDevicesAreWrittenInPlace) {
  if (kWindows) GTEST_SKIP() << "/dev/stdout and /dev/null are POSIX";
  Convert(1);
  // The notes and the control file share the file that standard output is.
  RunResult out = box.Run({"-k", "fe.cfg", "/dev/stdout"});
  EXPECT_EQ(out.exit_code, 0);
  std::vector<std::string> notes = ReadingNotes(1, 1);
  notes.push_back("Saving MAXIMUS area configuration (/dev/stdout)");
  // The run opens the file anew, at its start: the control file lies over the
  // notes printed before it, and the last note follows where they ended.
  std::string expected = Notes(notes);
  const std::size_t end_of_notes = expected.size();
  const std::string last = "Operation Completed Ok\r\n";
  expected.replace(0, std::min(whole.size(), expected.size()), whole);
  expected.resize(std::max(expected.size(), end_of_notes + last.size()));
  expected.replace(end_of_notes, last.size(), last);
  EXPECT_EQ(out.out.size(), expected.size());
  EXPECT_TRUE(out.out == expected);
  RunResult null = box.Run({"-k", "fe.cfg", "/dev/null"});
  EXPECT_EQ(null.exit_code, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(box.Listing(), "fe.cfg vostel.cfg");
}

// A read-only file is not replaced: the run stops where a creation would.
TEST_F(OutputReplaceTest, AReadOnlyFileIsNotReplaced) {
  Convert(1);
  box.Write("out.ctl", kEarlier);
  fs::permissions(box.dir() / "out.ctl", fs::perms::owner_read);
  if (!kWindows && std::ofstream(box.dir() / "out.ctl", std::ios::app)) {
    GTEST_SKIP() << "run with a privilege that writes read-only files (root)";
  }
  for (const char* kill : {"-dr", "-k"}) {
    RunResult r = box.Run({kill, "fe.cfg", "out.ctl"});
    EXPECT_EQ(r.err, "vostel error: cannot create output file (out.ctl)\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(box.Read("out.ctl"), kEarlier);
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  }
}

// 10 areas are about 18 KB; the disk takes 4 KiB of them.
TEST_F(OutputReplaceTest, AFullDisk) {
  if (kWindows) GTEST_SKIP() << "a file size limit stands for a full disk on POSIX";
  Convert(10);
  Handles full;
  full.file_size_limit = 4096;
  for (bool kill : {false, true}) {
    box.Write("out.ctl", kEarlier);
    RunResult r = box.Run(kill ? std::vector<std::string>{"-k", "fe.cfg", "out.ctl"}
                               : std::vector<std::string>{"fe.cfg", "out.ctl"},
                          full);
    EXPECT_EQ(r.err, "vostel error: cannot write output file (out.ctl)\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(box.Read("out.ctl"), kill ? kEarlier : whole.substr(0, 4096)) << kill;
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg") << kill;
  }
}

// A run killed outright between creating its temporary file and renaming
// it leaves that file under its documented name; the next run over the same
// target removes it.
TEST_F(OutputReplaceTest, ARunKilledOutrightLeavesANameTheNextRunRemoves) {
  if (kWindows) GTEST_SKIP() << "SIGXFSZ kills the process at a chosen size on POSIX";
  Convert(10);
  box.Write("out.ctl", kEarlier);
  Handles killing;
  killing.file_size_limit = 4096;
  killing.limit_kills = true;
  RunResult killed = box.Run({"fe.cfg", "out.ctl"}, killing);
#ifdef SIGXFSZ
  EXPECT_EQ(killed.signal, SIGXFSZ);
#endif
  EXPECT_EQ(box.Read("out.ctl"), kEarlier);
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl out.ctl.vostel-new vostel.cfg");
  RunResult next = box.Run({"fe.cfg", "out.ctl"});
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(box.Read("out.ctl"), whole);
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
}

// An interrupt just before a write of the control file, the last one among
// them: 40 areas are about 72 KB, written in two pieces (64 KiB, then the
// rest when the file is closed). With -k the earlier file stays; without,
// what was written before the interrupt takes its place.
TEST_F(OutputReplaceTest, AnInterruptAtTheLastWrites) {
  if (kWindows) GTEST_SKIP() << "the interrupt is sent from a library loaded into the run (POSIX)";
#ifdef INTERRUPT_AT_WRITE_LIBRARY
  Convert(40);
  ASSERT_GT(whole.size(), 65536u);
  ScopedVariable preload("LD_PRELOAD", INTERRUPT_AT_WRITE_LIBRARY);
  ScopedVariable asan("ASAN_OPTIONS", "");
  SetVariable("ASAN_OPTIONS", asan.before() + ":verify_asan_link_order=0");
  enum class After { kTheEarlierFile, kNothing, kFirstPiece };
  struct Case {
    const char* write;
    bool kill;
    After after;
  };
  const Case cases[] = {
      {"1", true, After::kTheEarlierFile},
      {"2", true, After::kTheEarlierFile},
      {"1", false, After::kNothing},
      {"2", false, After::kFirstPiece},
  };
  for (const Case& c : cases) {
    box.Write("out.ctl", kEarlier);
    ScopedVariable at("VOSTEL_INTERRUPT_AT_WRITE", c.write);
    RunResult r = box.Run(c.kill ? std::vector<std::string>{"-k", "fe.cfg", "out.ctl"}
                                 : std::vector<std::string>{"fe.cfg", "out.ctl"});
    const std::string name = std::string("write ") + c.write + (c.kill ? " -k" : "");
    EXPECT_EQ(r.signal, SIGINT) << name;
    EXPECT_EQ(r.err, "") << name;
    const std::string after = box.Read("out.ctl");
    switch (c.after) {
      case After::kTheEarlierFile:
        EXPECT_EQ(after, kEarlier) << name;
        break;
      case After::kNothing:
        EXPECT_EQ(after, "") << name;
        break;
      case After::kFirstPiece:
        // The blocks that filled the buffer first, whole.
        EXPECT_TRUE(after.size() > 60000 && after.size() <= 65536 && after.ends_with("End\r\n") &&
                    whole.starts_with(after))
            << name << ": " << after.size() << " bytes";
        break;
    }
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg") << name;
  }
  // A third write would be one too many: the run ends whole.
  ScopedVariable at("VOSTEL_INTERRUPT_AT_WRITE", "3");
  RunResult whole_run = box.Run({"-k", "fe.cfg", "out.ctl"});
  EXPECT_EQ(whole_run.exit_code, 0);
  EXPECT_EQ(box.Read("out.ctl"), whole);
#endif
}

}  // namespace
}  // namespace e2e
