#include "learn/template_line_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace vostel {
namespace {

TEST(TemplateLinePoolTest, OneIdPerDistinctLineInTheOrderFirstAdded) {
  TemplateLinePool pool;
  EXPECT_EQ(pool.Intern("Tag %tag%"), 0u);
  EXPECT_EQ(pool.Intern(""), 1u);
  EXPECT_EQ(pool.Intern("Tag %tag%"), 0u);
  EXPECT_EQ(pool.Intern("tag %tag%"), 2u);  // letter case counts
  EXPECT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[2], "tag %tag%");
}

TEST(TemplateLinePoolTest, LinesStayWhereTheyAreAsThePoolGrows) {
  // Long and short lines alike: a lookup after many more lines are added
  // still finds the first ones (the map's keys view the pool's lines).
  TemplateLinePool pool;
  for (int i = 0; i < 5000; ++i) {
    std::string line = (i % 2 ? "    Desc a description long enough to leave the string " : "x") +
                       std::to_string(i);
    ASSERT_EQ(pool.Intern(line), static_cast<TemplateLineId>(i));
  }
  EXPECT_EQ(pool.Intern("x0"), 0u);
  EXPECT_EQ(pool.Intern("    Desc a description long enough to leave the string 1"), 1u);
  EXPECT_EQ(pool[4999], "    Desc a description long enough to leave the string 4999");
}

TEST(TemplateLinePoolTest, MergeGivesTheOtherPoolsLinesTheirIdsHere) {
  TemplateLinePool pool, other;
  pool.Intern("A");
  pool.Intern("B");
  other.Intern("C");
  other.Intern("A");
  other.Intern("D");
  EXPECT_EQ(pool.Merge(other), (std::vector<TemplateLineId>{2, 0, 3}));
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool[3], "D");
}

}  // namespace
}  // namespace vostel
