#include "writer/name_table.h"

#include <gtest/gtest.h>

#include <random>

#include "base/keyword.h"
#include "writer/area_name.h"

namespace vostel {
namespace {

// A name that is held gives its holder and stays with it; one that is not is
// taken, so each check below that finds nothing also claims the name.
TEST(NameTableTest, FindsNamesInAnyCase) {
  NameTable table;
  for (std::size_t i = 0; i < 200; ++i)
    EXPECT_EQ(table.Claim("n" + std::to_string(i), i), std::nullopt);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(table.Claim("N" + std::to_string(i), 99), i);
  }
  EXPECT_EQ(table.Claim("n200", 99), std::nullopt);
  EXPECT_EQ(table.Claim("abc", 7), std::nullopt);
  EXPECT_EQ(table.Claim("ABC", 99), 7u);
  EXPECT_EQ(table.Claim("aBc", 99), 7u);
  EXPECT_EQ(table.Claim("ab", 99), std::nullopt);
  // Long names, and numbers of more digits than a number holds.
  EXPECT_EQ(table.Claim("a-name-longer-than-fifteen", 9), std::nullopt);
  EXPECT_EQ(table.Claim("A-NAME-LONGER-THAN-FIFTEEN", 99), 9u);
  EXPECT_EQ(table.Claim("a-name-longer-than-sixteen", 99), std::nullopt);
  EXPECT_EQ(table.Claim("12345678901234", 10), std::nullopt);
  EXPECT_EQ(table.Claim("12345678901234", 99), 10u);
  EXPECT_EQ(table.Claim("2345678901234", 99), std::nullopt);
}

TEST(NameTableTest, LeadingZerosAndRunsThatMeet) {
  NameTable table;
  EXPECT_EQ(table.Claim("E07", 0), std::nullopt);
  EXPECT_EQ(table.Claim("E08", 1), std::nullopt);
  EXPECT_EQ(table.Claim("e07", 99), 0u);
  EXPECT_EQ(table.Claim("E7", 99), std::nullopt);
  EXPECT_EQ(table.Claim("E007", 99), std::nullopt);
  EXPECT_EQ(table.Claim("E", 99), std::nullopt);
  EXPECT_EQ(table.Claim("e08", 99), 1u);  // held: the holder stays
  // A run that starts below another and grows up to it.
  EXPECT_EQ(table.Claim("E05", 2), std::nullopt);
  EXPECT_EQ(table.Claim("E06", 3), std::nullopt);
  EXPECT_EQ(table.Claim("E05", 99), 2u);
  EXPECT_EQ(table.Claim("E06", 99), 3u);
  EXPECT_EQ(table.Claim("E08", 99), 1u);
  // The next number, but not given to the next area named: a run of its own.
  EXPECT_EQ(table.Claim("X1", 4), std::nullopt);
  EXPECT_EQ(table.Claim("E09", 5), std::nullopt);
  EXPECT_EQ(table.Claim("E09", 99), 5u);
  EXPECT_EQ(table.Claim("X1", 99), 4u);
  EXPECT_EQ(table.Claim("0", 6), std::nullopt);
  EXPECT_EQ(table.Claim("00", 7), std::nullopt);
  EXPECT_EQ(table.Claim("0", 99), 6u);
  EXPECT_EQ(table.Claim("00", 99), 7u);
}

TEST(NameTableTest, AgreesWithAPlainList) {
  std::mt19937 rng(5);
  const char* stems[] = {"", "a", "A", "E0", "MUF"};
  for (int round = 0; round < 200; ++round) {
    NameTable table;
    std::vector<std::string> given;
    std::string name = "1";
    for (int i = 0; i < 60; ++i) {
      if (rng() % 5 == 0) {
        name = stems[rng() % 5] + (rng() % 3 ? std::to_string(rng() % 12) : "");
        if (name.empty()) name = "7";
      }
      auto upper = [](std::string s) {
        for (char& c : s) c = AsciiUpper(c);
        return s;
      };
      std::optional<std::size_t> want;
      for (std::size_t k = 0; k < given.size(); ++k) {
        if (upper(given[k]) == upper(name)) want = k;
      }
      ASSERT_EQ(table.Claim(name, given.size()), want) << name;
      if (!want) given.push_back(name);
      UpdateAreaName(name);
    }
  }
}

}  // namespace
}  // namespace vostel
