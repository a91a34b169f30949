#include "writer/name_table.h"

#include <gtest/gtest.h>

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
  // Names beyond the key's room are kept too.
  table.Insert("a-name-longer-than-fifteen", 9);
  EXPECT_EQ(table.Find("A-NAME-LONGER-THAN-FIFTEEN"), 9u);
  EXPECT_EQ(table.Find("a-name-longer-than-sixteen"), std::nullopt);
}

}  // namespace
}  // namespace vostel
