// A control file of more than 8 MiB, written once with the work shared among
// threads as usual and once with one worker (VOSTEL_WORKERS=1): the two runs
// give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sandbox.h"

namespace e2e {
namespace {

const char* const kPrefixes[] = {"FIDO", "RU", "HAM", "TECH", "LINUX", "SCI", "BOOK", "NET"};
const char* const kWords[] = {"TALK", "CHAT", "SYSOP", "ECHO", "FILES"};

std::string TagOf(int i) {
  char num[8];
  std::snprintf(num, sizeof num, "%05d", i);
  return std::string(kPrefixes[i % 8]) + "." + num + "." + kWords[i / 8 % 5];
}

// Eight letters of a tag with a star before, between and after them: most
// tags with those letters in that order match, and each is searched for.
std::string StarsOf(const std::string& tag) {
  std::string mask = "*";
  for (std::size_t at = 0; at < tag.size(); at += 2) mask.append(1, tag[at]).push_back('*');
  return mask;
}

// Blocks of about 1,000 bytes; order lines and exception blocks of many
// stars, so that placing the areas is work enough for threads.
std::string SetupFile(int areas) {
  std::string setup =
      "#groups A\n#template\nMsgArea %areanum%\n    ACS %access%\n    Desc %desc%\n"
      "    Style %storage% Pub Echo\n    Path %path%\n    Tag %tag%\n    Renum Max 500\n";
  for (int line = 0; line < 10; ++line) {
    setup += "    ; " + std::string(80, static_cast<char>('a' + line)) + "\n";
  }
  setup += "#end\n#tail\nEnd MsgArea\n\n#end\n#order\n";
  for (int i = 0; i < 90; ++i) setup += StarsOf(TagOf(i * 97 % areas)) + "\n";
  setup += "*\n#end\n#exceptions\n";
  for (int i = 0; i < 400; ++i) {
    setup += StarsOf(TagOf(i * 31 % areas)) + " -[Renum Max] +[    Renum Days " +
             std::to_string(i) + "]\n";
  }
  return Crlf(setup + "#end\n");
}

// Sets VOSTEL_WORKERS to 1 while it lives, then gives back what it was.
class OneWorker {
 public:
  OneWorker() {
    const char* before = std::getenv("VOSTEL_WORKERS");
    before_ = before != nullptr ? before : "";
    SetVariable("VOSTEL_WORKERS", "1");
  }
  ~OneWorker() { SetVariable("VOSTEL_WORKERS", before_); }
  OneWorker(const OneWorker&) = delete;
  OneWorker& operator=(const OneWorker&) = delete;

 private:
  std::string before_;
};

TEST(LargeOutputTest, ManyMegabytesAreTheBytesOfOneWorker) {
  constexpr int kAreas = 9000;
  std::vector<fetest::Area> areas;
  for (int i = 0; i < kAreas; ++i) areas.push_back(EchoArea(TagOf(i)));
  Sandbox box;
  box.Write("vostel.cfg", SetupFile(kAreas));
  box.Write("fe.cfg", FastEchoWith(areas));

  const RunResult shared = box.Run({"fe.cfg", "shared.ctl"});
  RunResult alone;
  {
    const OneWorker one;
    alone = box.Run({"fe.cfg", "alone.ctl"});
  }
  std::vector<std::string> notes = ReadingNotes(kAreas, kAreas);
  notes.push_back("Saving MAXIMUS area configuration (shared.ctl)");
  // Lines whose areas all went to earlier lines, told where they stand.
  for (const char* mask : {"*F*D*.*3*8*.*A*K*", "*F*D*.*7*6*.*A*K*", "*B*O*.*8*4*.*Y*O*"}) {
    notes.push_back("* area mask [" + std::string(mask) + "] declared in order but not found");
  }
  notes.push_back("Operation Completed Ok");
  EXPECT_EQ(shared.exit_code, 0);
  EXPECT_EQ(shared.err, "");
  EXPECT_EQ(shared.out, Notes(notes));
  notes[ReadingNotes(kAreas, kAreas).size()] = "Saving MAXIMUS area configuration (alone.ctl)";
  EXPECT_EQ(alone.exit_code, 0);
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(alone.out, Notes(notes));

  const std::string written = box.Read("shared.ctl");
  EXPECT_GT(written.size(), std::size_t{8} << 20);
  // Not EXPECT_EQ: a difference of many megabytes is told by where it begins.
  const std::string one = box.Read("alone.ctl");
  ASSERT_EQ(written.size(), one.size());
  const auto differs = std::mismatch(written.begin(), written.end(), one.begin());
  EXPECT_EQ(differs.first, written.end())
      << "the files differ from byte " << (differs.first - written.begin());
}

}  // namespace
}  // namespace e2e
