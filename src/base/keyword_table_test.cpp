#include "base/keyword_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vostel {
namespace {

// Words that share a bucket (the same length and the same low five bits of
// the first byte) with a keyword they are not: only the letters "a" to "z"
// are the same in either case.
TEST(KeywordTableTest, FindsAKeywordInEitherCaseAndNothingElse) {
  constexpr std::string_view kWords[] = {"ACS", "App", "Application", "*.MSG", "[x", "Tag", "acs"};
  const KeywordTable table(kWords);
  constexpr std::size_t kNone = KeywordTable::kNotFound;
  const std::string long_word(40, 'A');
  const struct {
    std::string_view word;
    std::size_t found;
  } cases[] = {
      {"ACS", 0},
      {"acs", 0},  // a keyword given twice is found at its first place
      {"aPp", 1},
      {"APPLICATION", 2},
      {"*.msg", 3},
      {"J.MSG", kNone},  // "J" and "*" share their low five bits
      {"[X", 4},
      {"{x", kNone},  // "{" is "[" with the bit of the letter case
      {"TAG", 5},
      {"Ta", kNone},
      {"Tags", kNone},
      {"", kNone},
      {std::string_view("Tag\0", 4), kNone},
      {long_word, kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Find(c.word), c.found) << c.word;
}

TEST(KeywordTableTest, RefusesWordsItCannotHold) {
  constexpr std::string_view kEmpty[] = {"End", ""};
  EXPECT_THROW(KeywordTable{kEmpty}, std::logic_error);
  const std::string longest(KeywordTable::kLongest, 'x'), too_long(KeywordTable::kLongest + 1, 'x');
  const std::string_view fits[] = {longest};
  EXPECT_EQ(KeywordTable(fits).Find(std::string(KeywordTable::kLongest, 'X')), 0u);
  const std::string_view over[] = {too_long};
  EXPECT_THROW(KeywordTable{over}, std::logic_error);
}

}  // namespace
}  // namespace vostel
