#include "writer/name_table.h"

#include <gtest/gtest.h>

#include <random>

#include "setup/keyword.h"
#include "writer/area_name.h"

namespace vostel {
namespace {

TEST(NameTableTest, FindsNamesInAnyCaseAndGrows) {
  NameTable table;  // starts small, so the inserts below make it grow
  for (std::size_t i = 0; i < 200; ++i) table.Insert("n" + std::to_string(i), i);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(table.Find("N" + std::to_string(i)), i);
  }
  EXPECT_EQ(table.Find("n200"), std::nullopt);
  table.Insert("abc", 7);
  EXPECT_EQ(table.Find("ABC"), 7u);
  EXPECT_EQ(table.Find("aBc"), 7u);
  EXPECT_EQ(table.Find("ab"), std::nullopt);
  // Long names, and numbers of more digits than a number holds.
  table.Insert("a-name-longer-than-fifteen", 9);
  EXPECT_EQ(table.Find("A-NAME-LONGER-THAN-FIFTEEN"), 9u);
  EXPECT_EQ(table.Find("a-name-longer-than-sixteen"), std::nullopt);
  table.Insert("12345678901234", 10);
  EXPECT_EQ(table.Find("12345678901234"), 10u);
  EXPECT_EQ(table.Find("2345678901234"), std::nullopt);
}

TEST(NameTableTest, LeadingZerosAndRunsThatMeet) {
  NameTable table;
  table.Insert("E07", 0);
  table.Insert("E08", 1);
  EXPECT_EQ(table.Find("e07"), 0u);
  EXPECT_EQ(table.Find("E7"), std::nullopt);
  EXPECT_EQ(table.Find("E007"), std::nullopt);
  EXPECT_EQ(table.Find("E"), std::nullopt);
  EXPECT_EQ(table.Find("E09"), std::nullopt);
  // A run that starts below another and grows up to it.
  table.Insert("E05", 2);
  table.Insert("E06", 3);
  EXPECT_EQ(table.Find("E05"), 2u);
  EXPECT_EQ(table.Find("E06"), 3u);
  EXPECT_EQ(table.Find("E08"), 1u);
  // The next number, but not given to the next area named: a run of its own.
  table.Insert("X1", 4);
  table.Insert("E09", 5);
  EXPECT_EQ(table.Find("E09"), 5u);
  EXPECT_EQ(table.Find("X1"), 4u);
  table.Insert("0", 6);
  table.Insert("00", 7);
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
      if (!want) {
        table.Insert(name, given.size());
        given.push_back(name);
      }
      UpdateAreaName(name);
    }
  }
}

}  // namespace
}  // namespace vostel
