#include "rt/memory_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vostel {
namespace {

// The memory sink holds lines as the output file does: every line feed as
// CR LF, a line built in place with one too; and it grows past its first room.
TEST(MemorySinkTest, HoldsLinesAsTheFileDoes) {
  MemorySink sink;
  sink.WriteLine("plain");
  sink.WriteLine("two\nlines");
  char* room = sink.LineRoom(16);
  std::memcpy(room, "in\nplace", 8);
  sink.CommitLine(8);
  room = sink.LineRoom(16);
  std::memcpy(room, "built", 5);
  sink.CommitLine(5);
  room = sink.LineRoom(16);  // left without a commit: writes nothing
  std::memcpy(room, "dropped", 7);
  room = sink.BytesRoom(4);
  std::memcpy(room, "raw\n", 4);
  sink.CommitBytes(4);
  EXPECT_EQ(sink.bytes(), "plain\r\ntwo\r\nlines\r\nin\r\nplace\r\nbuilt\r\nraw\n");

  std::string expected(sink.bytes());
  const std::string big(100000, 'x');
  sink.WriteLine(big);
  expected += big + "\r\n";
  EXPECT_EQ(sink.bytes(), expected);
  sink.clear();
  EXPECT_EQ(sink.size(), 0u);
  sink.WriteLine("again");
  EXPECT_EQ(sink.bytes(), "again\r\n");
}

}  // namespace
}  // namespace vostel
