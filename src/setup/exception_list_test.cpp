#include "setup/exception_list.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

// The blocks of a list in their written form.
std::vector<ExceptionBlock> Written(const ExceptionList& list) {
  std::vector<ExceptionBlock> blocks;
  for (std::size_t b = 0; b < list.size(); ++b) {
    const ExceptionBlockView view = list[b];
    ExceptionBlock block{std::string(view.mask), {}};
    for (std::size_t e = 0; e < view.entries.size(); ++e) {
      block.entries.push_back({view.entries[e].action, std::string(view.entries[e].text)});
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Texts of every length up to a setup line's, over many pages, with one
// longer than a page between them, read back as they were given; a copy
// reads the same and grows on its own.
TEST(ExceptionListTest, KeepsEveryTextAcrossPages) {
  std::vector<ExceptionBlock> blocks;
  for (std::size_t b = 0; b < 3000; ++b) {
    ExceptionBlock block{std::string(b % 40 + 1, static_cast<char>('A' + b % 26)), {}};
    for (std::size_t e = 0; e < b % 4; ++e) {
      block.entries.push_back({"*+-$"[e], std::string((b * 7 + e) % 1023 + 1, 'a' + e)});
    }
    if (b == 1500) block.entries.push_back({'+', std::string(70000, 'L')});
    blocks.push_back(std::move(block));
  }
  ExceptionList list;
  for (const ExceptionBlock& block : blocks) list.push_back(block);
  ASSERT_EQ(list.size(), blocks.size());
  EXPECT_EQ(Written(list), blocks);

  ExceptionList copy = list;
  copy.push_back(ExceptionBlock{"NEW", {{'-', "x"}}});
  EXPECT_EQ(Written(list), blocks);
  blocks.push_back(ExceptionBlock{"NEW", {{'-', "x"}}});
  EXPECT_EQ(Written(copy), blocks);
}

TEST(ExceptionListTest, ListsAreEqualByWhatTheyHold) {
  const ExceptionList list{{"A", {{'*', "x"}, {'+', "y"}}}, {"B", {}}};
  struct Case {
    const char* name;
    ExceptionList other;
    bool equal;
  } cases[] = {
      {"the same blocks", {{"A", {{'*', "x"}, {'+', "y"}}}, {"B", {}}}, true},
      {"another action", {{"A", {{'$', "x"}, {'+', "y"}}}, {"B", {}}}, false},
      {"another text", {{"A", {{'*', "x"}, {'+', "z"}}}, {"B", {}}}, false},
      {"an entry moved to the next block", {{"A", {{'*', "x"}}}, {"B", {{'+', "y"}}}}, false},
      {"another mask", {{"A", {{'*', "x"}, {'+', "y"}}}, {"C", {}}}, false},
      {"a block less", {{"A", {{'*', "x"}, {'+', "y"}}}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list == c.other, c.equal) << c.name;
    EXPECT_EQ(c.other == list, c.equal) << c.name;
  }
}

}  // namespace
}  // namespace vostel
