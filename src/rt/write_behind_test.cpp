#include "rt/write_behind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vostel {
namespace {

namespace fs = std::filesystem;

class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vostel_write_behind_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(WriteBehindTest, WritesEveryHandOverWholeAndInOrder) {
  // As the output file uses it: a few buffers in turn, each refilled once the
  // hand-over that filled it last is written. A buffer refilled before its
  // write was done would show in the file.
  std::optional<File> file = File::CreateTruncate(Path("out.bin"));
  ASSERT_TRUE(file);
  std::string expected;
  {
    WriteBehind writer(*file);
    EXPECT_TRUE(writer.Wait());  // nothing handed over yet
    constexpr std::size_t kBuffers = 3;
    std::string buffers[kBuffers];
    for (std::size_t i = 0; i < 24; ++i) {
      if (i >= kBuffers) {
        ASSERT_TRUE(writer.WaitForWritten(i - kBuffers + 1)) << i;
      }
      std::string& buffer = buffers[i % kBuffers];
      buffer.assign(60000 + 977 * i, static_cast<char>('a' + i));
      buffer.front() = '<';
      buffer.back() = '>';
      expected += buffer;
      ASSERT_TRUE(writer.Hand(buffer)) << "hand-over " << i;
      EXPECT_EQ(writer.handed(), i + 1);
    }
    ASSERT_TRUE(writer.Wait());
    // Every byte is in the file once Wait is back, before the file is closed.
    EXPECT_EQ(Get("out.bin"), expected);
    EXPECT_TRUE(writer.Wait());  // nothing more to wait for
  }
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(Get("out.bin"), expected);
}

TEST_F(WriteBehindTest, AFailedWriteIsReportedByALaterHandOverOrWait) {
  // Files on which every write fails: one opened for reading only, and on
  // POSIX the device that is always full.
  std::fstream(dir_ / "read_only.bin", std::ios::out) << "kept";
  std::vector<std::string> paths = {Path("read_only.bin")};
  if (fs::exists("/dev/full")) paths.push_back("/dev/full");
  for (const std::string& path : paths) {
    std::optional<File> file =
        path == "/dev/full" ? File::CreateTruncate(path) : File::OpenRead(path);
    ASSERT_TRUE(file) << path;
    {
      // A write is only handed over; its failure shows at a later step, and
      // once it has shown, every hand-over and wait reports it.
      WriteBehind writer(*file);
      EXPECT_TRUE(writer.Hand("first")) << path;
      EXPECT_FALSE(writer.WaitForWritten(1)) << path;
      EXPECT_FALSE(writer.Hand("second")) << path;
      EXPECT_FALSE(writer.Wait()) << path;
      EXPECT_FALSE(writer.Hand("third")) << path;
    }
    {
      WriteBehind writer(*file);
      EXPECT_TRUE(writer.Hand("only")) << path;
      EXPECT_FALSE(writer.Wait()) << path;
      EXPECT_FALSE(writer.Wait()) << path;
    }
  }
  EXPECT_EQ(Get("read_only.bin"), "kept");
}

}  // namespace
}  // namespace vostel
