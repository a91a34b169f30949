#include "learn/mask_key_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

TEST(MaskKeyIndexTest, MasksOfTheirOwnTextSideAndPlace) {
  EXPECT_EQ((MaskKey{"FIDO.", false}.Mask()), "FIDO.*");
  EXPECT_EQ((MaskKey{".FAQ", true}.Mask()), "*.FAQ");
  // Parts of one length each: the table grows past many of them, and every
  // mask keeps the index it was first given.
  std::vector<std::string> parts;
  for (int i = 0; i < 5000; ++i) parts.push_back("." + std::to_string(10000 + i) + ".");
  MaskKeyIndex index;
  for (std::uint32_t i = 0; i < parts.size(); ++i) {
    ASSERT_EQ(index.Add(MaskKey{parts[i], false}), 2 * i);
    ASSERT_EQ(index.Add(MaskKey{parts[i], true}), 2 * i + 1);  // the other side is another mask
  }
  for (std::uint32_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(index.Add(MaskKey{std::string_view(parts[i]), true}), 2 * i + 1);
    EXPECT_EQ(index[2 * i].part, parts[i]);
  }
}

}  // namespace
}  // namespace vostel
