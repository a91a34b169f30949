#include "rt/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir_test.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

class FileTest : public ScratchDirTest {};

TEST_F(FileTest, ReadsAndMovesForward) {
  Put("in.bin", "0123456789");
  std::optional<File> file = File::OpenRead(Path("in.bin"));
  ASSERT_TRUE(file);
  char buffer[4] = {};
  EXPECT_EQ(file->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "012");
  // Three bytes read and five skipped give position 8 of 10, so the next request for four bytes
  // gets two and the one after it gets 0.
  EXPECT_EQ(file->Skip(5), 8u);
  EXPECT_EQ(file->Read(buffer, 4), 2);
  EXPECT_EQ(file->Read(buffer, 4), 0);
  EXPECT_FALSE(File::OpenRead(Path("missing.bin")));
  // A failed open for reading must not create the file.
  EXPECT_FALSE(fs::exists(dir_ / "missing.bin"));
  EXPECT_FALSE(File::OpenRead(dir_.string()));  // a directory
}

TEST_F(FileTest, CreatesOrTruncatesTheSameFile) {
  Put("out.txt", "an earlier text");
  std::optional<FileId> before = File::IdOfPath(Path("out.txt"));
  std::optional<File> file = File::CreateTruncate(Path("out.txt"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->WriteAll("new\r\n"));
  // Another spelling of the name reaches the same file.
  std::string other = (dir_ / "." / "out.txt").string();
  EXPECT_EQ(file->Id(), File::IdOfPath(other));
  // The identity from before the truncation still holds: the file was emptied in place, not
  // replaced by a new one.
  EXPECT_EQ(file->Id(), before);
  EXPECT_TRUE(file->Close());
  std::ifstream in(dir_ / "out.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new\r\n");
  EXPECT_FALSE(File::CreateTruncate(dir_.string()));  // a directory
}

TEST_F(FileTest, DeletesOnlyTheFileItWasGiven) {
  Put("a.txt", "a");
  std::optional<FileId> id = File::IdOfPath(Path("a.txt"));
  ASSERT_TRUE(id);
  // Another file has taken the name: it stays.
  fs::rename(dir_ / "a.txt", dir_ / "moved.txt");
  // The first file still exists under its new name and keeps its index in use, so this new file is
  // bound to get a different identity.
  Put("a.txt", "b");
  EXPECT_FALSE(File::DeleteIfStill(Path("a.txt").c_str(), *id));
  EXPECT_TRUE(fs::exists(dir_ / "a.txt"));
  // Renaming keeps the identity, so the id taken under the old name matches here.
  EXPECT_TRUE(File::DeleteIfStill(Path("moved.txt").c_str(), *id));
  EXPECT_FALSE(fs::exists(dir_ / "moved.txt"));
  EXPECT_FALSE(File::DeleteIfStill(Path("moved.txt").c_str(), *id));
  std::optional<FileId> dir_id = File::IdOfPath(dir_.string());
  ASSERT_TRUE(dir_id);
  // The identity matches, so only the check for a plain file can refuse the directory.
  EXPECT_FALSE(File::DeleteIfStill(dir_.string().c_str(), *dir_id));
  EXPECT_TRUE(fs::exists(dir_));
}

// An output file on another filesystem may have the inode number of an
// input: the identity is the volume and the index together.
TEST_F(FileTest, TheSameIndexOnAnotherVolumeIsAnotherFile) {
  EXPECT_EQ((FileId{3, 7}), (FileId{3, 7}));
  EXPECT_NE((FileId{3, 7}), (FileId{4, 7}));
  EXPECT_NE((FileId{3, 7}), (FileId{3, 8}));
  Put("a.txt", "a");
  std::optional<FileId> id = File::IdOfPath(Path("a.txt"));
  ASSERT_TRUE(id);
  // Only the volume differs, so a comparison by index alone would delete the file.
  const FileId elsewhere{id->volume + 1, id->index};
  EXPECT_NE(File::IdOfPath(Path("a.txt")), elsewhere);
  EXPECT_FALSE(File::DeleteIfStill(Path("a.txt").c_str(), elsewhere));
  EXPECT_TRUE(fs::exists(dir_ / "a.txt"));
}

}  // namespace
}  // namespace vostel
