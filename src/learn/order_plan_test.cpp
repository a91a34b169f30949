#include "learn/order_plan.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

std::vector<OrderWish> Wishes(std::initializer_list<std::pair<std::size_t, const char*>> list) {
  std::vector<OrderWish> wishes;
  for (const auto& [area, name] : list) wishes.push_back(OrderWish{area, name});
  return wishes;
}

TEST(OrderPlanTest, RunsInFileOrderWithSteppingNamesAreOneLine) {
  std::vector<std::string_view> tags = {"NETMAIL", "FIDO.A", "FIDO.B", "FIDO.C", "LOC.A", "LOC.B"};
  OrderPlan plan = PlanOrderList(
      tags, Wishes({{0, "NET"}, {1, "F1"}, {2, "F2"}, {3, "F3"}, {4, "L1"}, {5, "L2"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"NETMAIL NET", "FIDO.* F1", "LOC.* L1"}));
  EXPECT_EQ(plan.fates, std::vector<WishFate>(6, WishFate::kKept));
  EXPECT_EQ(plan.rest_name, "");
  EXPECT_EQ(plan.bytes, 12u + 10 + 9);
}

TEST(OrderPlanTest, NamesGoOnWithoutATokenAndBreaksGetLinesOfTheirOwn) {
  // 1, 2 run on from the start; X breaks the names, B before A the order.
  std::vector<std::string_view> tags = {"A.1", "A.2", "B", "C.1", "C.2"};
  OrderPlan plan = PlanOrderList(tags, Wishes({{0, "1"}, {1, "2"}, {3, "X"}, {4, "Y"}, {2, "Y1"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"A.*", "C.1 X", "C.2 Y", "B"}));
  EXPECT_EQ(plan.fates, std::vector<WishFate>(5, WishFate::kKept));
}

TEST(OrderPlanTest, ARunWhoseMaskCatchesOtherAreasIsSplit) {
  // FIDO.* would also place FIDO.X, which no wish names: the run splits
  // where its tags part after the common "FIDO.".
  std::vector<std::string_view> tags = {"FIDO.AA", "FIDO.AB", "FIDO.X", "FIDO.BA"};
  OrderPlan plan = PlanOrderList(tags, Wishes({{0, "F1"}, {1, "F2"}, {3, "F3"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"FIDO.A* F1", "FIDO.BA", "* NEW1"}));
  EXPECT_EQ(plan.fates, std::vector<WishFate>(3, WishFate::kKept));
  // A line of its own beats the prefix: nothing to split.
  plan = PlanOrderList(tags, Wishes({{0, "F1"}, {1, "F2"}, {3, "F3"}, {2, "Z"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"FIDO.* F1", "FIDO.X Z"}));
}

TEST(OrderPlanTest, AreasNoWishNamesFollowUnderAStarWithAFreshName) {
  std::vector<std::string_view> tags = {"A.1", "EXTRA", "A.2", "A.LONG"};
  // NEW1 stays free of the wished names that end in digits.
  OrderPlan plan = PlanOrderList(tags, Wishes({{0, "NEW1"}, {2, "NEW2"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"A.1 NEW1", "A.2", "* NEWA1"}));
  EXPECT_EQ(plan.rest_name, "NEWA1");
}

TEST(OrderPlanTest, LinesThatDoNotFitAreGivenUp) {
  std::vector<std::string> storage(40);
  std::vector<std::string_view> tags(40);
  std::vector<OrderWish> wishes;
  wishes.reserve(40);
  for (int i = 0; i < 40; ++i) {
    storage[i] = "AREA.NUMBER" + std::to_string(i);
    tags[i] = storage[i];
  }
  for (int i = 0; i < 40; ++i)
    wishes.push_back(OrderWish{static_cast<std::size_t>(39 - i), "N" + std::to_string(i * 2)});
  OrderPlan plan = PlanOrderList(tags, wishes, 200);
  EXPECT_LE(plan.bytes, 200u);
  EXPECT_EQ(plan.lines.back(), "* NEW1");
  std::size_t kept = 0;
  for (WishFate fate : plan.fates) kept += fate == WishFate::kKept;
  EXPECT_EQ(kept, plan.lines.size() - 1);
  EXPECT_EQ(plan.fates.back(), WishFate::kNoRoom);
}

TEST(OrderPlanTest, WhatAnOrderLineCanHold) {
  EXPECT_TRUE(TagFitsOrderLine("FIDO.SYSOP"));
  for (const char* tag : {"", "@X", ";X", "A B", "A*", "A?B"})
    EXPECT_FALSE(TagFitsOrderLine(tag)) << tag;
  EXPECT_TRUE(NameFitsOrderLine("ABCDEFGH8"));
  for (const char* name : {"", "ABCDEFGH9", "SYSOPAREA", "TENLETTERS", "A B", "\x03X"}) {
    EXPECT_FALSE(NameFitsOrderLine(name)) << name;
  }
}

}  // namespace
}  // namespace vostel
