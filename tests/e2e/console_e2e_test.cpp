// What the platform layer promises whatever happens to the console: a reader
// of standard output that has gone, a standard handle that is closed or full,
// and interrupts. A run still writes the whole control file or reports why
// not; an interrupt with -k leaves the earlier control file as it was, and
// no temporary file behind.
#include <gtest/gtest.h>

#include <csignal>

#include "sandbox.h"

namespace e2e {
namespace {

// More than 4 KiB of notes after the output file is created: the 300 order
// lines between ONE and TWO find no area. A reader of the smallest pipe that
// stops reading makes the run wait inside its list of notices, after the
// first area's block and before the second's.
class ConsoleTest : public ::testing::Test {
 protected:
  static constexpr int kMissing = 300;
  void SetUp() override {
    std::string order = "ONE\n";
    for (int i = 0; i < kMissing; ++i) order += "X" + std::to_string(100 + i) + "\n";
    order += "TWO\n";
    box.Write("vostel.cfg",
              Crlf("#groups *\n#template\nA %areanum% %tag%\n#end\n#tail\n#end\n#order\n" + order));
    box.Write("fe.cfg", FastEchoWith({EchoArea("ONE"), EchoArea("TWO")}));
  }
  // The notes of a whole run, one string per line.
  std::vector<std::string> AllNotes() const {
    std::vector<std::string> notes = ReadingNotes(2, 2);
    notes.push_back("Saving MAXIMUS area configuration (out.ctl)");
    for (int i = 0; i < kMissing; ++i) {
      notes.push_back("* area mask [X" + std::to_string(100 + i) +
                      "] declared in order but not found");
    }
    notes.push_back("Operation Completed Ok");
    return notes;
  }
  const std::string kWhole = "A 1 ONE\r\nA 2 TWO\r\n";
  Sandbox box;
};

TEST_F(ConsoleTest, AReaderThatHasGoneLosesNothing) {
  // vostel ... | head -n N
  std::vector<std::string> notes = AllNotes();
  for (int lines : {1, 3, 6}) {
    RunResult r = box.RunReadingLines({"-k", "fe.cfg", "out.ctl"}, lines);
    EXPECT_EQ(r.exit_code, 0) << lines;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, Notes(std::vector<std::string>(notes.begin(), notes.begin() + lines)));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(box.Read("out.ctl"), kWhole) << lines;
  }
}

TEST_F(ConsoleTest, ClosedStandardHandles) {
  struct Case {
    const char* name;
    Handles handles;
  } cases[] = {
      {"output closed", {Stream::kCaptured, Stream::kClosed, Stream::kCaptured}},
      {"error closed", {Stream::kCaptured, Stream::kCaptured, Stream::kClosed}},
      // No file of the run may take over a closed handle and receive the notes.
      {"all closed", {Stream::kClosed, Stream::kClosed, Stream::kClosed}},
  };
  for (const Case& c : cases) {
    RunResult ok = box.Run({"-k", "fe.cfg", "out.ctl"}, c.handles);
    EXPECT_EQ(ok.exit_code, 0) << c.name;
    EXPECT_EQ(box.Read("out.ctl"), kWhole) << c.name;
    if (c.handles.out == Stream::kCaptured) {
      EXPECT_EQ(ok.out, Notes(AllNotes())) << c.name;
    }
  }
  // An error after the output file was created: the lines so far, or no file with -k.
  box.Write(
      "vostel.cfg",
      Crlf("#groups *\n#template\nA %areanum% %tag%\n#end\n#tail\n#end\n#order\nONE\nTWO 1\n"));
  for (const Case& c : cases) {
    RunResult keep = box.Run({"fe.cfg", "out.ctl"}, c.handles);
    EXPECT_EQ(keep.exit_code, 1) << c.name;
    EXPECT_EQ(box.Read("out.ctl"), "A 1 ONE\r\n") << c.name;
    if (c.handles.err == Stream::kCaptured) {
      EXPECT_EQ(keep.err, "vostel error: area name 1 [TWO] already used in [ONE]\r\n") << c.name;
    }
    RunResult kill = box.Run({"-k", "fe.cfg", "out.ctl"}, c.handles);
    EXPECT_EQ(kill.exit_code, 1) << c.name;
    EXPECT_EQ(box.Read("out.ctl"), "A 1 ONE\r\n") << c.name;  // the earlier file
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg") << c.name;
  }
}

TEST_F(ConsoleTest, FullStandardHandles) {
  if (kWindows) GTEST_SKIP() << "needs /dev/full, a device on which every write fails (POSIX)";
  for (Handles handles : {Handles{Stream::kCaptured, Stream::kFull, Stream::kCaptured},
                          Handles{Stream::kCaptured, Stream::kCaptured, Stream::kFull}}) {
    RunResult ok = box.Run({"-k", "fe.cfg", "out.ctl"}, handles);
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(box.Read("out.ctl"), kWhole);
  }
  box.Write("fe.cfg", "");
  RunResult bad =
      box.Run({"fe.cfg", "out.ctl"}, {Stream::kCaptured, Stream::kCaptured, Stream::kFull});
  EXPECT_EQ(bad.exit_code, 1);
}

TEST_F(ConsoleTest, InterruptAfterTheOutputWasCreated) {
  // The seventh line is the first notice, printed after the first area's
  // block was written; the run cannot end while the pipe is full. On
  // Windows the test sends Ctrl-C (wine raises no Ctrl-Break and no console
  // close for a test), and the exit code is the system's own.
#ifdef _WIN32
  const std::vector<int> signals = {SIGINT};
#else
  const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
#endif
  for (int signal : signals) {
    box.Write("out.ctl", "an earlier control file\r\n");
    RunResult kill = box.RunReadingLines({"-k", "fe.cfg", "out.ctl"}, 7, signal);
    if (!kWindows) {
      EXPECT_EQ(kill.signal, signal);
      EXPECT_EQ(kill.exit_code, 128 + signal);
    }
    EXPECT_EQ(kill.err, "");
    EXPECT_EQ(box.Read("out.ctl"), "an earlier control file\r\n") << signal;
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg") << signal;
  }
  // Without -k what was written so far takes the earlier file's place.
  RunResult keep = box.RunReadingLines({"fe.cfg", "out.ctl"}, 7, signals.front());
  EXPECT_EQ(keep.signal, kWindows ? 0 : signals.front());
  EXPECT_EQ(box.Read("out.ctl"), "A 1 ONE\r\n");
  EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
}

}  // namespace
}  // namespace e2e
