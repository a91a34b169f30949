#include "writer/name_table.h"

#include <gtest/gtest.h>

#include <random>

#include "setup/keyword.h"
#include "writer/area_name.h"

namespace vostel {
namespace {

TEST(NameTableTest, FindsNamesInAnyCase) {
  NameTable table;
  for (std::size_t i = 0; i < 200; ++i)
    EXPECT_EQ(table.Claim("n" + std::to_string(i), i), std::nullopt);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(table.Find("N" + std::to_string(i)), i);
  }
  EXPECT_EQ(table.Find("n200"), std::nullopt);
  EXPECT_EQ(table.Claim("abc", 7), std::nullopt);
  EXPECT_EQ(table.Find("ABC"), 7u);
  EXPECT_EQ(table.Find("aBc"), 7u);
  EXPECT_EQ(table.Find("ab"), std::nullopt);
  // Long names, and numbers of more digits than a number holds.
  EXPECT_EQ(table.Claim("a-name-longer-than-fifteen", 9), std::nullopt);
  EXPECT_EQ(table.Find("A-NAME-LONGER-THAN-FIFTEEN"), 9u);
  EXPECT_EQ(table.Find("a-name-longer-than-sixteen"), std::nullopt);
  EXPECT_EQ(table.Claim("12345678901234", 10), std::nullopt);
  EXPECT_EQ(table.Find("12345678901234"), 10u);
  EXPECT_EQ(table.Find("2345678901234"), std::nullopt);
}

TEST(NameTableTest, LeadingZerosAndRunsThatMeet) {
  NameTable table;
  EXPECT_EQ(table.Claim("E07", 0), std::nullopt);
  EXPECT_EQ(table.Claim("E08", 1), std::nullopt);
  EXPECT_EQ(table.Find("e07"), 0u);
  EXPECT_EQ(table.Find("E7"), std::nullopt);
  EXPECT_EQ(table.Find("E007"), std::nullopt);
  EXPECT_EQ(table.Find("E"), std::nullopt);
  EXPECT_EQ(table.Find("E09"), std::nullopt);
  EXPECT_EQ(table.Claim("e08", 99), 1u);  // held: the holder stays
  EXPECT_EQ(table.Find("E08"), 1u);
  // A run that starts below another and grows up to it.
  EXPECT_EQ(table.Claim("E05", 2), std::nullopt);
  EXPECT_EQ(table.Claim("E06", 3), std::nullopt);
  EXPECT_EQ(table.Find("E05"), 2u);
  EXPECT_EQ(table.Find("E06"), 3u);
  EXPECT_EQ(table.Find("E08"), 1u);
  // The next number, but not given to the next area named: a run of its own.
  EXPECT_EQ(table.Claim("X1", 4), std::nullopt);
  EXPECT_EQ(table.Claim("E09", 5), std::nullopt);
  EXPECT_EQ(table.Find("E09"), 5u);
  EXPECT_EQ(table.Find("X1"), 4u);
  EXPECT_EQ(table.Claim("0", 6), std::nullopt);
  EXPECT_EQ(table.Claim("00", 7), std::nullopt);
  EXPECT_EQ(table.Find("0"), 6u);
  EXPECT_EQ(table.Find("00"), 7u);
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
      ASSERT_EQ(table.Find(name), want) << name;
      ASSERT_EQ(table.Claim(name, given.size()), want) << name;
      if (!want) given.push_back(name);
      UpdateAreaName(name);
    }
  }
}

}  // namespace
}  // namespace vostel
