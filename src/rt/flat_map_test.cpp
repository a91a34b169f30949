#include "rt/flat_map.h"

#include <gtest/gtest.h>

#include <memory>

namespace vostel {
namespace {

TEST(FlatMapTest, FindsWhatWasAddedAcrossGrowth) {
  FlatMap<std::unique_ptr<int>> map;
  EXPECT_EQ(map.Find(0), nullptr);
  // Keys that differ only in high bits, and key 0, all kept apart.
  for (std::uint64_t i = 0; i < 1000; ++i)
    map[i << 40] = std::make_unique<int>(static_cast<int>(i));
  EXPECT_EQ(map.size(), 1000u);
  for (std::uint64_t i = 0; i < 1000; ++i) {
    const auto* found = map.Find(i << 40);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(**found, static_cast<int>(i));
  }
  EXPECT_EQ(map.Find(1), nullptr);
  map[std::uint64_t{5} << 40];  // asking again adds nothing
  EXPECT_EQ(map.size(), 1000u);
  EXPECT_EQ(**map.Find(std::uint64_t{5} << 40), 5);
}

}  // namespace
}  // namespace vostel
