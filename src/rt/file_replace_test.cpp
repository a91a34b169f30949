#include "rt/file_replace.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "scratch_dir_test.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ScratchDirTest {};

// While the file is written the target keeps its old text, and the new text
// waits under the temporary name; afterwards only the target is there.
TEST_F(FileReplaceTest, TheTargetChangesOnlyWhenTheFileIsWhole) {
  for (bool existing : {false, true}) {
    if (existing) Put("out.ctl", "old");
    std::optional<FileReplacement> r =
        FileReplacement::Begin(Path("out.ctl"), {}, Unfinished::kDeleted);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->in_place());
    EXPECT_EQ(r->written_path(), Path("out.ctl") + ".vostel-new");
    ASSERT_TRUE(r->file().WriteAll("new"));
    EXPECT_EQ(Listing(), existing ? "out.ctl out.ctl.vostel-new" : "out.ctl.vostel-new");
    EXPECT_EQ(Get("out.ctl"), existing ? "old" : "");
    ASSERT_TRUE(r->Commit());
    EXPECT_EQ(Get("out.ctl"), "new");
    EXPECT_EQ(Listing(), "out.ctl");
    fs::remove(dir_ / "out.ctl");
  }
}

// What a file given up leaves: the text so far in the target's place, or
// the target as it was.
TEST_F(FileReplaceTest, AFileGivenUpIsPlacedOrDeleted) {
  struct Case {
    bool existing;
    Unfinished unfinished;
    const char* listing;
    const char* after;
  } cases[] = {
      {true, Unfinished::kPlaced, "out.ctl", "par"},
      {true, Unfinished::kDeleted, "out.ctl", "old"},
      {false, Unfinished::kPlaced, "out.ctl", "par"},
      {false, Unfinished::kDeleted, "", ""},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "out.ctl");
    if (c.existing) Put("out.ctl", "old");
    std::optional<FileReplacement> r = FileReplacement::Begin(Path("out.ctl"), {}, c.unfinished);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->file().WriteAll("par"));
    r->Abandon();
    EXPECT_EQ(Listing(), c.listing);
    EXPECT_EQ(Get("out.ctl"), c.after);
  }
}

// A leftover of a killed run goes; a file of that name that is an input
// stays, and the target is written in place instead.
TEST_F(FileReplaceTest, ALeftoverGoesUnlessItIsAnInput) {
  Put("out.ctl", "old");
  Put("out.ctl.vostel-new", "left by a killed run");
  std::optional<FileReplacement> r =
      FileReplacement::Begin(Path("out.ctl"), {}, Unfinished::kPlaced);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->in_place());
  ASSERT_TRUE(r->file().WriteAll("new"));
  ASSERT_TRUE(r->Commit());
  EXPECT_EQ(Listing(), "out.ctl");

  Put("out.ctl.vostel-new", "an input");
  std::optional<FileId> input = File::IdOfPath(Path("out.ctl.vostel-new"));
  ASSERT_TRUE(input);
  std::optional<FileReplacement> in_place =
      FileReplacement::Begin(Path("out.ctl"), {*input}, Unfinished::kPlaced);
  ASSERT_TRUE(in_place);
  EXPECT_TRUE(in_place->in_place());
  ASSERT_TRUE(in_place->file().WriteAll("newer"));
  ASSERT_TRUE(in_place->Commit());
  EXPECT_EQ(Get("out.ctl"), "newer");
  EXPECT_EQ(Get("out.ctl.vostel-new"), "an input");
}

TEST_F(FileReplaceTest, WhatCannotBeCreatedGivesNone) {
  fs::create_directory(dir_ / "adir");
  EXPECT_FALSE(FileReplacement::Begin(Path("adir"), {}, Unfinished::kPlaced));
  EXPECT_FALSE(FileReplacement::Begin(Path("missing/out.ctl"), {}, Unfinished::kPlaced));
  EXPECT_EQ(Listing(), "adir");
}

// The new file has the old one's permission bits and owner; where the owner
// cannot be given, the old file is written in place and so keeps it.
TEST_F(FileReplaceTest, PermissionsAndOwnerAreKept) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits and owners are POSIX; Windows' replace keeps its own";
#else
  Put("out.ctl", "old");
  ASSERT_EQ(::chmod(Path("out.ctl").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(Path("out.ctl").c_str(), 4321, 4321), 0);
  }
  std::optional<FileReplacement> r =
      FileReplacement::Begin(Path("out.ctl"), {}, Unfinished::kPlaced);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->in_place());
  ASSERT_TRUE(r->file().WriteAll("new"));
  ASSERT_TRUE(r->Commit());
  struct stat st {};
  ASSERT_EQ(::stat(Path("out.ctl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }
  EXPECT_EQ(Get("out.ctl"), "new");
#endif
}

}  // namespace
}  // namespace vostel
