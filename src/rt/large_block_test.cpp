/*
 * Fills a 64-byte and a 3 MiB block to the last byte and frees each with the size it was allocated
 * with.
 */
#include "rt/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vostel {
namespace {

TEST(LargeBlockTest, SmallAndLargeBlocksHoldTheirBytes) {
  for (std::size_t bytes : {std::size_t{64}, std::size_t{3} << 20}) {
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, bytes);
    EXPECT_EQ(block[bytes - 1], 0x5A);
    FreeLargeBlock(block, bytes);
  }
  std::vector<int, LargeBlockAllocator<int>> numbers(1 << 20, 7);
  // Growth normally moves the numbers to a second, larger block here.
  numbers.push_back(8);
  EXPECT_EQ(numbers.front() + numbers.back(), 15);
}

}  // namespace
}  // namespace vostel
