/*
 * Feeds the same texts to a ComparingSink and to a MemorySink, whose plain bytes are the expected
 * output, and checks the kept bytes, the rebuilt whole, the sizes and the parts against them. A
 * second test compares finished outputs with each other, where equality must depend on the bytes
 * written and not on the reference they were compared with.
 */
#include "learn/comparing_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rt/memory_sink.h"

namespace vostel {
namespace {

// Writes each text to the sink in turn: as a line (WriteLine), as a line
// built in its room ("room:" before it), or as finished bytes ("bytes:").
void Feed(LineSink& sink, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.starts_with("room:")) {
      std::string line = text.substr(5);
      // More room is asked for than the line fills, so only the committed length may decide what
      // is written.
      char* room = sink.LineRoom(line.size() + 7);
      std::memcpy(room, line.data(), line.size());
      sink.CommitLine(line.size());
    } else if (text.starts_with("bytes:")) {
      std::string bytes = text.substr(6);
      char* room = sink.BytesRoom(bytes.size());
      std::memcpy(room, bytes.data(), bytes.size());
      sink.CommitBytes(bytes.size());
    } else {
      sink.WriteLine(text);
    }
  }
}

// In the case of the differing line, the first 17 of 25 bytes match: the 11 of the first line and
// the six before "B". The eight from there on are kept, "End" among them, though it is the same as
// in the reference.
TEST(ComparingSinkTest, KeepsTheBytesFromTheFirstDifferenceOn) {
  const std::string reference = "MsgArea A\r\n  Tag A\r\nEnd\r\n";
  struct Case {
    const char* name;
    std::string reference;
    std::vector<std::string> texts;
    std::string kept;
  } cases[] = {
      {"the same bytes", reference, {"MsgArea A", "room:  Tag A", "bytes:End\r\n"}, ""},
      {"a line that differs", reference, {"MsgArea A", "room:  Tag B", "End"}, "B\r\nEnd\r\n"},
      {"the first byte differs",
       reference,
       {"msgArea A", "  Tag A", "End"},
       "msgArea A\r\n  Tag A\r\nEnd\r\n"},
      {"a line feed within a line is CR LF", reference, {"MsgArea A", "room:  Tag A\nEnd"}, ""},
      {"fewer bytes than the reference", reference, {"MsgArea A"}, ""},
      {"more bytes than the reference", reference, {"MsgArea A", "  Tag A", "End", ""}, "\r\n"},
      {"no reference", "", {"MsgArea A"}, "MsgArea A\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparingSink sink(c.reference);
    MemorySink memory;
    Feed(sink, c.texts);
    Feed(memory, c.texts);
    const ComparedBytes& bytes = sink.bytes();
    EXPECT_EQ(bytes.kept(), c.kept);
    EXPECT_EQ(bytes.Whole(), memory.bytes());
    EXPECT_EQ(sink.size(), memory.size());
    // Nothing kept does not yet mean equal: with fewer bytes than the reference, `kept` is empty
    // but the size is 11 against 25, so Is must be false.
    EXPECT_EQ(bytes.Is(c.reference), memory.bytes() == c.reference);
    EXPECT_TRUE(bytes.Is(memory.bytes()));
    // Every part, across the first difference too, as the whole has it.
    std::string joined;
    // Both bounds run up to the size itself, so empty parts and the one at the very end are asked
    // for too.
    for (std::size_t begin = 0; begin <= memory.size(); ++begin) {
      for (std::size_t end = begin; end <= memory.size(); ++end) {
        ASSERT_EQ(bytes.Part(begin, end, joined), memory.bytes().substr(begin, end - begin))
            << begin << "-" << end;
      }
    }
  }
}

TEST(ComparingSinkTest, BytesCompareAsTheirWholes) {
  const std::string one = "MsgArea A\r\nEnd\r\n", other = "MsgArea B\r\nEnd\r\n";
  // The result holds a view into `reference`, so the strings passed in must outlive it, as `one`
  // and `other` do.
  auto written = [](const std::string& reference, const std::vector<std::string>& lines) {
    ComparingSink sink(reference);
    Feed(sink, lines);
    return sink.Take();
  };
  // Against one reference and against two: the same bytes are equal however
  // much of them each kept.
  EXPECT_EQ(written(one, {"MsgArea A", "End"}), written(one, {"MsgArea A", "End"}));
  // The left side keeps nothing, the right side the eight bytes from "A" on, so this takes the
  // path that rebuilds one whole.
  EXPECT_EQ(written(one, {"MsgArea A", "End"}), written(other, {"MsgArea A", "End"}));
  EXPECT_FALSE(written(one, {"MsgArea A", "End"}) == written(one, {"MsgArea B", "End"}));
  EXPECT_FALSE(written(one, {"MsgArea B", "End"}) == written(other, {"MsgArea A", "End"}));
  // Both sides keep nothing and share a reference; only their sizes, 11 and 16, tell them apart.
  EXPECT_FALSE(written(one, {"MsgArea A"}) == written(one, {"MsgArea A", "End"}));
}

}  // namespace
}  // namespace vostel
