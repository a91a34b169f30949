#include "learn/listing.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

// An item is its own text and the end it shares, whole wherever it is read:
// by index, by iterator, in a comparison; the claim's rounds cut the listing
// back to the learner's items.
TEST(ListingTest, ItemsAreReadWhole) {
  static constexpr std::string_view kEnd = "; keep the block";
  Listing listing;
  listing.push_back("line 3: block A: ", kEnd);
  listing.push_back("line 5: block B: not reproduced");
  listing.push_front("line 1: a mark");
  const std::vector<std::string> whole = {"line 1: a mark", "line 3: block A: ; keep the block",
                                          "line 5: block B: not reproduced"};
  EXPECT_EQ(listing, whole);
  EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.end()), whole);
  EXPECT_EQ(listing[1], whole[1]);
  EXPECT_EQ(listing.own_text(1), "line 3: block A: ");
  EXPECT_EQ(listing.shared_end(1), kEnd);

  Listing same;
  same.push_back("line 1: a mark");
  same.push_back("line 3: block A: ; keep the block");
  same.push_back("line 5: block B: ", "not reproduced");
  EXPECT_EQ(listing, same);
  same.Truncate(2);
  EXPECT_FALSE(listing == same);
  EXPECT_EQ(same, std::vector<std::string>(whole.begin(), whole.begin() + 2));
  same.Truncate(5);
  EXPECT_EQ(same.size(), 2u);
}

}  // namespace
}  // namespace vostel
