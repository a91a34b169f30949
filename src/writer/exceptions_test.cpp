/*
 * Tests the key comparison, the separator search and the block choice directly, then whole area
 * blocks through AreaBlockWriter. The helper Block builds a setup with one template, one tail and
 * one exception block, and returns the text written for a single area. The choice of block is also
 * compared with a plain scan over random masks.
 */
#include "writer/exceptions.h"

#include <gtest/gtest.h>

#include <random>

#include "expect_fatal.h"
#include "writer/area_block.h"

namespace vostel {
namespace {

// "Tagline x" shows that a key need not end at a word's end, and "Le vel 5" that white space
// inside a word of the line is passed over.
TEST(ExceptionsTest, KeyComparison) {
  struct Case {
    const char* key;
    const char* line;
    bool match;
  } cases[] = {
      {"Tag", "Tag RU.SYSOP", true}, {"Tag", "Tagline x", true},  {"level", "Level sysop", true},
      {"Level", "LEVEL 5", true},    {"Level", "Le vel 5", true}, {"Path ", "Path /x", true},
      {"", "anything", true},        {" \t", "anything", true},   {"Tag", "Ta", false},
      {"Tag", "Area 5", false},      {"T a g", "Tag", true},      {"Tag", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyMatches(c.key, c.line), c.match) << c.key << "/" << c.line;
}

// In "50%|x" the "%" guards the bar although no token is closed there, so the whole text counts as
// key.
TEST(ExceptionsTest, Separators) {
  EXPECT_EQ(FindSeparator("a|b"), 1u);
  EXPECT_EQ(FindSeparator("|foo"), std::string_view::npos);
  EXPECT_EQ(FindSeparator("a %|% b"), std::string_view::npos);
  EXPECT_EQ(FindSeparator("x|y|z"), 1u);
  EXPECT_EQ(FindSeparator("50%|x"), std::string_view::npos);
}

// The block that the selector chooses for `tag`, or none.
const ExceptionBlock* SelectExceptionBlock(const std::vector<ExceptionBlock>& blocks,
                                           std::string_view tag) {
  const ExceptionSelector selector(blocks);
  MaskSet::Matcher matcher = selector.MakeMatcher();
  std::optional<std::size_t> i = selector.SelectIndex(tag, matcher);
  // The pointer goes into the caller's vector and holds only while that vector is unchanged; the
  // selector itself may go.
  return i ? &blocks[*i] : nullptr;
}

// The second "RU.*" must never be chosen, since the first has the same count. Once "*" is erased,
// nothing matches "FIDO.TALK".
TEST(ExceptionsTest, BlockChoice) {
  std::vector<ExceptionBlock> blocks = {{"*", {}}, {"RU.*", {}}, {"RU.SYS*", {}}, {"RU.*", {}}};
  EXPECT_EQ(SelectExceptionBlock(blocks, "RU.SYSOP"), &blocks[2]);
  EXPECT_EQ(SelectExceptionBlock(blocks, "RU.TALK"), &blocks[1]);
  EXPECT_EQ(SelectExceptionBlock(blocks, "FIDO.TALK"), &blocks[0]);
  blocks.erase(blocks.begin());
  EXPECT_EQ(SelectExceptionBlock(blocks, "FIDO.TALK"), nullptr);
}

TEST(ExceptionsTest, ChoiceAgreesWithTheLiteralScan) {
  // The fixed seed makes a failing round come up again under the same number.
  std::mt19937 rng(99);
  // So few parts make repeated masks and equal counts frequent, which is where the order of the
  // blocks matters.
  const char* parts[] = {"A", "B", ".", "*", "?", "AB", "*."};
  for (int round = 0; round < 3000; ++round) {
    std::vector<ExceptionBlock> blocks(rng() % 6);
    for (ExceptionBlock& b : blocks) {
      int n = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < n; ++k) b.mask += parts[rng() % 7];
    }
    std::string tag;
    int len = static_cast<int>(rng() % 5);
    for (int k = 0; k < len; ++k) tag += "AB."[rng() % 3];
    const ExceptionBlock* want = nullptr;
    // Starting below zero lets a match with a count of 0 win, and the strict comparison below
    // keeps the first block on ties.
    MatchCount best = -1;
    for (const ExceptionBlock& b : blocks) {
      MatchCount c = 0;
      if (MatchMask(b.mask, tag, &c) && c > best) {
        best = c;
        want = &b;
      }
    }
    // Addresses are compared, so choosing a later block with the same mask would fail.
    ASSERT_EQ(SelectExceptionBlock(blocks, tag), want) << "round " << round;
  }
}

// The lines an area's block gets from `templ` and `tail` with `block`.
std::string Block(const std::vector<std::string>& templ, const std::vector<std::string>& tail,
                  const std::vector<ExceptionEntry>& entries, const std::string& tag = "RU.SYSOP") {
  Setup setup;
  setup.access.fill("sysop");
  setup.templates.slots[0].emplace(2048, "group template/tail");
  setup.tails.slots[0].emplace(2048, "group template/tail");
  for (const auto& l : templ) setup.templates.slots[0]->Append(l);
  for (const auto& l : tail) setup.tails.slots[0]->Append(l);
  // The block applies only to tags that "RU.*" matches, as the default tag does; another tag could
  // be written without exceptions.
  setup.exceptions.push_back(ExceptionBlock{"RU.*", entries});
  AreaRec area;
  area.tag = tag;
  area.path = "/old";
  area.storage = AS_SQUISH;
  AreaList areas;
  areas.push_back(area);
  StringLineSink out;
  AreaBlockWriter writer(setup, areas, out);
  // The name is set by hand because no areas are named here; it is what %areanum% gives, as in
  // "Area 5" below.
  writer.current_name() = "5";
  const ExceptionSelector selector(setup.exceptions);
  MaskSet::Matcher matcher = selector.MakeMatcher();
  writer.WriteAreaBlock(0, selector.SelectIndex(area.tag, matcher));
  return out.text();
}

// The keys "level", "Path " and "Tag" drop three of the four template lines. The added lines
// follow what is left in entry order, not in the places of the dropped lines, and "End" from the
// tail comes last.
TEST(ExceptionsTest, WorkedExample) {
  EXPECT_EQ(
      Block(
          {"Area %areanum%", "Tag %tag%", "Level %access%", "Path %path%"}, {"End"},
          {{'-', "level"}, {'*', "Path |NEWDIR"}, {'+', "Extra line"}, {'$', "Tag|Tag %tag%.RO"}}),
      "Area 5\r\nPath NEWDIR\r\nExtra line\r\nTag RU.SYSOP.RO\r\nEnd\r\n");
}

TEST(ExceptionsTest, SeparatorExamples) {
  // The third line begins with a bar so that the entry "|foo", whose leading bar is no separator,
  // has something to match: it drops "|foo bar" and adds "|foo".
  std::vector<std::string> templ = {"x one", "Tag old", "|foo bar", "keep"};
  struct Case {
    ExceptionEntry entry;
    std::string want;
  } cases[] = {
      {{'+', "a|b"}, "x one\r\nTag old\r\n|foo bar\r\nkeep\r\nab\r\n"},
      {{'+', "a %|% b"}, "x one\r\nTag old\r\n|foo bar\r\nkeep\r\na | b\r\n"},
      {{'$', "x|y|z"}, "Tag old\r\n|foo bar\r\nkeep\r\ny|z\r\n"},
      {{'*', "Tag |NEW"}, "x one\r\n|foo bar\r\nkeep\r\nTag NEW\r\n"},
      {{'-', "Tag|anything"}, "x one\r\n|foo bar\r\nkeep\r\n"},
      {{'$', "|foo"}, "x one\r\nTag old\r\nkeep\r\n|foo\r\n"},
      {{'+', "a||b"}, "x one\r\nTag old\r\n|foo bar\r\nkeep\r\nab\r\n"},
  };
  // With a single entry in each case, the difference from the template is the work of that entry
  // alone.
  for (const Case& c : cases) EXPECT_EQ(Block(templ, {}, {c.entry}), c.want) << c.entry.text;
}

// Block leaves the area's description unset, so "%desc%" expands to an empty key.
TEST(ExceptionsTest, FilterDetails) {
  // A key that expands to nothing deletes every line, tail lines included.
  EXPECT_EQ(Block({"a", "b"}, {"c"}, {{'-', "%desc%"}, {'+', "added"}}), "added\r\n");
  // Added lines come before the tail lines and are never filtered.
  EXPECT_EQ(Block({"Tag"}, {"Tail"}, {{'-', "Tag"}, {'+', "Tag added"}}), "Tag added\r\nTail\r\n");
  // A bad token in a key fails when it is first compared; in an added line when written.
  EXPECT_FATAL(Block({"line"}, {}, {{'-', "50%|x"}}), "misplaced '%'");
  // With no template or tail lines the filter is not asked at all, so the error can come only from
  // writing the added line.
  EXPECT_FATAL(Block({}, {}, {{'+', "%nope%"}}), "unknown token (nope%)");
  // The search stops at the first matching key: the later bad key is not reached.
  EXPECT_EQ(Block({"line"}, {}, {{'-', "li"}, {'-', "%bad%"}}), "");
  // An empty block changes nothing.
  EXPECT_EQ(Block({"line"}, {"end"}, {}), "line\r\nend\r\n");
}

}  // namespace
}  // namespace vostel
