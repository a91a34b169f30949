/*
 * Runs strings through the line reader and a real file through the table. Lines gathers what
 * ReadLine returns until -1, for comparison with a list; TrickleSource takes the string's place
 * where reads must be short. Several sizes lie around the limit of 1023 and the block of 2048
 * bytes, where a CR LF can be cut in two.
 */
#include "rt/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vostel {
namespace {

// Every line of `bytes` read with `limit`, and the -1 at the end.
std::vector<std::string> Lines(const std::string& bytes, std::size_t limit = 1023) {
  MemorySource source(bytes);
  TextReader reader(source);
  std::vector<std::string> out;
  std::string line;
  int n;
  while ((n = reader.ReadLine(limit, line)) >= 0) {
    EXPECT_EQ(static_cast<std::size_t>(n), line.size());
    out.push_back(line);
  }
  EXPECT_EQ(reader.ReadLine(limit, line), -1);  // and once more after the end
  return out;
}

using V = std::vector<std::string>;

TEST(TextReaderTest, LineEndsAndCtrlZ) {
  EXPECT_EQ(Lines("A\r\nB\r\nC\r\n"), (V{"A", "B", "C"}));
  EXPECT_EQ(Lines("A\r\nB\r\nC"), (V{"A", "B", "C"}));
  // The lone Ctrl-Z is a byte read, so it makes a line, though an empty one.
  EXPECT_EQ(Lines("A\r\nB\r\n\x1a"), (V{"A", "B", ""}));
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("ab\x1a"
                  "cd\r\n"),
            V{"abcd"});
  // With the Ctrl-Z dropped, the CR is still the last byte stored when the LF comes, so the pair
  // ends the line.
  EXPECT_EQ(Lines("ab\r\x1a\ncd"), (V{"ab", "cd"}));
  EXPECT_EQ(Lines("a\nb\rc\r\n"), V{"a\nb\rc"});
  EXPECT_EQ(Lines("\n\r\n"), V{"\n"});
}

TEST(TextReaderTest, LimitBounds) {
  const std::string rest = "next\r\n";
  // 1021 bytes and the CR make 1022, so the LF still comes in before the cut and the pair is
  // removed.
  EXPECT_EQ(Lines(std::string(1021, 'a') + "\r\n" + rest), (V{std::string(1021, 'a'), "next"}));
  // Here the CR is byte 1023 and the line is cut behind it; the LF then opens the next line as an
  // ordinary byte.
  EXPECT_EQ(Lines(std::string(1022, 'a') + "\r\n" + rest),
            (V{std::string(1022, 'a') + "\r", "\nnext"}));
  // The cut falls before the CR LF, which is then read as an empty line.
  EXPECT_EQ(Lines(std::string(1023, 'a') + "\r\n" + rest), (V{std::string(1023, 'a'), "", "next"}));
  EXPECT_EQ(Lines(std::string(1500, 'a') + "\r\n"),
            (V{std::string(1023, 'a'), std::string(477, 'a')}));
}

TEST(TextReaderTest, LfOnlyFileIsOneLongLineCut) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line\n";
  V lines = Lines(text);
  // 300 times 5 bytes make 1500: a cut at 1023 leaves 477.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], text.substr(0, 1023));
  EXPECT_EQ(lines[1], text.substr(1023));
}

TEST(TextReaderTest, CrLfSplitAcrossBlocks) {
  std::string first(2047, 'x');
  // 1000 + 2 + 1045 bytes and the second CR fill the 2048-byte block, so its LF comes with the
  // next read.
  EXPECT_EQ(Lines(first.substr(0, 1000) + "\r\n" + std::string(1045, 'y') + "\r\nz", 4000),
            (V{std::string(1000, 'x'), std::string(1045, 'y'), "z"}));
  // The CR is the last byte of the first block, the LF the first of the next.
  std::string text = std::string(2047, 'y') + "\r\nz";
  EXPECT_EQ(Lines(text, 4000), (V{std::string(2047, 'y'), "z"}));
}

// A source that hands out at most one byte per read, like a slow pipe.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::ptrdiff_t Read(void* buffer, std::size_t count) override {
    if (pos_ >= bytes_.size() || count == 0) return 0;
    static_cast<char*>(buffer)[0] = bytes_[pos_++];
    return 1;
  }
  std::uint64_t Skip(std::uint32_t d) override { return pos_ += d; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

TEST(TextReaderTest, ShortReadsGiveTheSameLines) {
  // Each byte needs its own Refill, so every CR LF is split between two reads.
  TrickleSource source("A\r\nBB\r\n");
  TextReader reader(source);
  std::string line;
  EXPECT_EQ(reader.ReadLine(1023, line), 1);
  EXPECT_EQ(line, "A");
  EXPECT_EQ(reader.ReadLine(1023, line), 2);
  EXPECT_EQ(line, "BB");
  EXPECT_EQ(reader.ReadLine(1023, line), -1);
}

TEST(TextFileTableTest, SixteenOpenFilesAtMost) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vostel_text_file_test";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "f.txt").string();
  std::ofstream(path, std::ios::binary) << "one\r\n";
  TextFileTable table;
  std::vector<TextFile*> open;
  for (int i = 0; i < 16; ++i) {
    open.push_back(table.OpenTextFile(path));
    ASSERT_NE(open.back(), nullptr);
  }
  EXPECT_EQ(table.OpenTextFile(path), nullptr);
  table.CloseTextFile(open[3]);
  TextFile* again = table.OpenTextFile(path);
  ASSERT_NE(again, nullptr);
  std::string line;
  EXPECT_EQ(ReadTextLine(*again, 1023, line), 3);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(table.OpenTextFile((dir / "missing.txt").string()), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
  // Files are closed before the directory goes, as Windows normally refuses to delete an open one.
  for (TextFile* f : open) table.CloseTextFile(f);
  table.CloseTextFile(again);
  EXPECT_EQ(table.OpenTextFile(dir.string()), nullptr);  // a directory does not open
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vostel
