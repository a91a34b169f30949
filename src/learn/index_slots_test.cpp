#include "learn/index_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

// Keys of one hash, and hashes that differ only above the table's size,
// kept apart by the keys themselves; a key not held finds a free slot.
TEST(IndexSlotsTest, TellsKeysOfOneSlotApartByTheirKeys) {
  const std::vector<std::string> keys = {"A", "B", "C", "D", "E", "F", "G"};
  auto hash_of = [](std::size_t i) { return (i % 2 == 0) ? 3 : (std::uint64_t{i} << 40) | 3; };
  IndexSlots slots;
  slots.Reset(IndexSlots::SizeFor(keys.size()));
  EXPECT_EQ(slots.size(), 16u);
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const std::size_t at =
        slots.Find(hash_of(i), [&](std::uint32_t k) { return keys[k] == keys[i]; });
    ASSERT_EQ(slots[at], IndexSlots::kFree) << keys[i];
    slots[at] = i;
  }
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const std::size_t at =
        slots.Find(hash_of(i), [&](std::uint32_t k) { return keys[k] == keys[i]; });
    EXPECT_EQ(slots[at], i) << keys[i];
  }
  EXPECT_EQ(slots[slots.Find(3, [&](std::uint32_t k) { return keys[k] == "H"; })],
            IndexSlots::kFree);
  EXPECT_EQ(IndexSlots::SizeFor(9), 32u);
}

// A text and its other letter case hash alike where the case is folded (the
// block names, the tags and paths found in any case), apart where it is not.
TEST(IndexSlotsTest, TextHashFoldsLetterCaseOnlyWhereAsked) {
  EXPECT_EQ(TextHash("fido.Sysop", true), TextHash("FIDO.SYSOP", true));
  EXPECT_NE(TextHash("fido.Sysop", false), TextHash("FIDO.SYSOP", false));
  EXPECT_EQ(TextHash("FIDO.SYSOP", false), TextHash("FIDO.SYSOP", true));
  EXPECT_NE(TextHash("FIDO.SYSOP", true), TextHash("FIDO.SYSOQ", true));
}

}  // namespace
}  // namespace vostel
