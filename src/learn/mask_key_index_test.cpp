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

// Each tag's masks as texts, tag after tag.
std::vector<std::vector<std::string>> MaskTexts(const std::vector<std::string_view>& tags) {
  SharedTagMasks shared = MasksOfSeveralTags(tags);
  std::vector<std::vector<std::string>> texts;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    texts.emplace_back();
    for (std::uint32_t m : shared.MasksOf(k)) texts.back().push_back(shared.index[m].Mask());
  }
  return texts;
}

TEST(MaskKeyIndexTest, TagsKeepTheMasksTheyShareWithAnotherTagInTheOrderOfTheirDots) {
  using Masks = std::vector<std::string>;
  // Tags that share a start or an end stand apart in the list, and at both
  // ends of their sorted runs; a tag that cannot be a mask gives none and
  // shares none; the same tag twice shares all of its masks.
  std::vector<std::string_view> tags = {"B.X.1", "A.X.2", "B.Y.1", "*.X.3", "B.X.1",
                                        "C",     "A.",    "A.X.9", "Z.Y.1"};
  EXPECT_EQ(MaskTexts(tags), (std::vector<Masks>{
                                 {"B.*", "*.X.1", "B.X.*", "*.1"},  // B.X.1 is there twice
                                 {"A.*", "A.X.*"},
                                 {"B.*", "*.Y.1", "*.1"},
                                 {},  // "*.X.3" cannot stand as a mask
                                 {"B.*", "*.X.1", "B.X.*", "*.1"},
                                 {},       // no dot
                                 {"A.*"},  // "A." has no part after its dot
                                 {"A.*", "A.X.*"},
                                 {"*.Y.1", "*.1"},
                             }));
  // A mask of one tag is never indexed.
  EXPECT_EQ(MasksOfSeveralTags(tags).index.size(), 7u);
}
}  // namespace
}  // namespace vostel
