#include "learn/order_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

#include "fastecho_builder.h"
#include "learn/setup_run.h"
#include "mixed_order.h"
#include "writer/area_name.h"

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

TEST(OrderPlanTest, TagsThatEndAlikeAndNamesThatBreakARun) {
  std::vector<std::string_view> tags = {"A.TALK", "B.TALK", "C.X",   "FIDO.A",
                                        "FIDO.B", "FIDO.C", "FIDO.D"};
  OrderPlan plan = PlanOrderList(
      tags, Wishes({{0, "T1"}, {1, "T2"}, {3, "F1"}, {4, "F2"}, {5, "SYSOP"}, {6, "SYSOP1"}}));
  EXPECT_EQ(plan.lines,
            (std::vector<std::string>{"*.TALK T1", "FIDO.* F1", "@FIDO.C SYSOP", "* NEW1"}));
  EXPECT_EQ(plan.fates, std::vector<WishFate>(6, WishFate::kKept));
}

TEST(OrderPlanTest, AStarBeforeLiteralsCountsWhatItsAttemptsMatched) {
  // "*.FILES" counts the dot of ZONE2. too (an attempt that failed after
  // it): 7 against the 6 of "ZONE2.*", so it places ZONE2.00017.FILES.
  std::vector<std::string_view> tags = {"ZONE2.A", "ZONE2.B", "ZONE2.00017.FILES", "X.FILES"};
  OrderPlan plan = PlanOrderList(tags, Wishes({{0, "Z1"}, {1, "Z2"}, {2, "F1"}, {3, "F2"}}));
  EXPECT_EQ(plan.lines, (std::vector<std::string>{"ZONE2.* Z1", "*.FILES F1"}));
  EXPECT_EQ(plan.fates, std::vector<WishFate>(4, WishFate::kKept));
}

TEST(OrderPlanTest, ARunThatOnlyAMaskWithQuestionMarksPlacesIsOneLine) {
  // The areas named A1, A2 stand before the TALK areas in the file but
  // after them in the order. "*.TALK" counts 6 on them; their common end
  // ("*.TALK" again) or beginning ("ABCD.1*", 6: on a tie the first line
  // wins) loses them; a "?" where their tags differ counts more.
  struct Case {
    std::vector<std::string_view> tags;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Tags that begin and end alike: both ends, which count 9.
      {{"AB.11.TALK", "AB.12.TALK", "X.TALK", "Y.TALK", "Z.TALK"}, {"*.TALK T1", "AB.1*.TALK A1"}},
      // Tags of one length: the whole of it.
      {{"AB.11.TALK", "AB.12.TALL", "X.TALK", "Y.TALK", "Z.TALK"}, {"*.TALK T1", "AB.1?.TAL? A1"}},
      // Tags of more lengths: up to their last common byte, then "*".
      {{"ABCD.11.TALK", "ABCD.12.CHAT2", "X.TALK", "Y.TALK", "Z.TALK"},
       {"*.TALK T1", "ABCD.1?.* A1"}},
  };
  for (const Case& c : cases) {
    OrderPlan plan =
        PlanOrderList(c.tags, Wishes({{2, "T1"}, {3, "T2"}, {4, "T3"}, {0, "A1"}, {1, "A2"}}));
    EXPECT_EQ(plan.lines, c.lines) << c.tags[0];
    EXPECT_EQ(plan.fates, std::vector<WishFate>(5, WishFate::kKept)) << c.tags[0];
  }
}

// The plan's lines in a setup that vostel's own code runs: every wish kept
// is placed and named as wished, in order.
TEST(OrderPlanTest, VostelPlacesAndNamesAsPlannedOnRandomWishes) {
  std::mt19937 rng(99);
  const char* heads[] = {"FIDO.", "RU.", "LOC.", "X"};
  const char* tails[] = {"TALK", "SYSOP", ".TEST", "A"};
  const char* names[] = {"A", "F", "NET", "R1", "Z9", "E07"};
  std::size_t checked = 0;
  for (int round = 0; round < 200; ++round) {
    fetest::FastEchoPlan fe;
    std::size_t count = 1 + rng() % 30;
    for (std::size_t i = 0; i < count; ++i) {
      fetest::Area a;
      a.tag = std::string(heads[rng() % 4]) + std::to_string(i) + tails[rng() % 4];
      fe.areas.push_back(a);
    }
    std::vector<std::string_view> tags;
    for (const fetest::Area& a : fe.areas) tags.push_back(a.tag);
    // Some of the areas in a shuffled order, in runs of stepping names.
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count / 2));
    std::vector<OrderWish> wishes;
    std::string name = "1";
    for (std::size_t k = 0; k < count; ++k) {
      if (rng() % 3 == 0) continue;
      if (rng() % 4 == 0) name = std::string(names[rng() % 6]) + std::to_string(k * 10);
      if (!NameFitsOrderLine(name)) break;
      wishes.push_back(OrderWish{order[k], name});
      UpdateAreaName(name);
    }
    // Names given once.
    std::set<std::string> seen;
    bool unique = true;
    for (const OrderWish& w : wishes) unique = unique && seen.insert(w.name).second;
    if (!unique || wishes.empty()) continue;
    OrderPlan plan = PlanOrderList(tags, wishes);
    std::string setup =
        "#groups *\n#template\nMsgArea %areanum% %tag%\n#end\n#tail\n#end\n#order\n";
    for (const std::string& line : plan.lines) setup += line + "\n";
    setup += "#end\n";
    SetupRunResult run = RunSetupInMemory(WithCrLf(setup), fetest::BuildFastEcho(fe));
    std::size_t at = 0;
    for (std::size_t w = 0; w < wishes.size(); ++w) {
      if (plan.fates[w] != WishFate::kKept) continue;
      while (at < run.blocks.size() && run.blocks[at].record != wishes[w].area) ++at;
      ASSERT_LT(at, run.blocks.size()) << setup << " wish " << w;
      EXPECT_EQ(run.blocks[at].name, wishes[w].name) << setup;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000u);
}

TEST(OrderPlanTest, AListOfExactlyTheOrderListsBytesIsKeptWhole) {
  // Areas wished in the reverse of the file's order: a literal line each,
  // of the tag and its line end (the names step on from "1", so no line
  // names one). 64 lines of 32 bytes fill the 2048. A byte more: a tag of
  // one word has no shorter mask, and a line is given up; dotted tags are
  // cut back, each to its end from the dot ("AREA.*" on every line would
  // place every area under the first of them).
  struct Case {
    const char* head;
    std::size_t extra;
    bool whole;
    const char* last_line;  // the line of area 0, the last wished
  };
  const Case cases[] = {
      {"AREA", 0, true, "AREA1000XXXXXXXXXXXXXXXXXXXXXXX"},
      {"AREA", 1, false, "* NEW1"},
      {"AREA.", 1, true, "*.1000XXXXXXXXXXXXXXXXXXXXXXX"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage;
    for (int i = 0; i < 64; ++i) {
      std::string tag = c.head + std::to_string(1000 + i);
      tag.resize(i == 0 ? 31 + c.extra : 31, 'X');
      storage.push_back(tag);
    }
    std::vector<std::string_view> tags(storage.begin(), storage.end());
    std::vector<OrderWish> wishes;
    for (std::size_t i = 0; i < 64; ++i) wishes.push_back(OrderWish{63 - i, std::to_string(i + 1)});
    OrderPlan plan = PlanOrderList(tags, wishes);
    const std::string context = std::string(c.head) + " +" + std::to_string(c.extra);
    std::size_t kept = 0;
    for (WishFate fate : plan.fates) kept += fate == WishFate::kKept;
    EXPECT_LE(plan.bytes, 2048u) << context;
    EXPECT_EQ(plan.lines.back(), c.last_line) << context;
    if (c.whole) {
      EXPECT_EQ(plan.lines.size(), 64u) << context;
      EXPECT_EQ(kept, 64u) << context;
    } else {
      EXPECT_LT(kept, 64u) << context;
      EXPECT_EQ(plan.fates.back(), WishFate::kNoRoom) << context;
    }
  }
}

TEST(OrderPlanTest, ALineOfManyAreasStepsDownFurtherWhenTheLinesAreOver) {
  // Two areas at the end of the file under one line, then 63 literal lines
  // of one-word tags (in the reverse of the file's order: no mask of theirs
  // is shorter) that take the lines 2 bytes over the 2048. "AB.CD.WORD.*" is
  // cut back to "*.WORD.*" while the lines are made fewer and shorter; only
  // stepping it down further ("AB.CD.*", "*.CD.*", "AB.*") saves the 2 bytes.
  std::vector<std::string> storage;
  for (int i = 0; i < 63; ++i) {
    std::string tag = "ZZ" + std::to_string(1000 + i);
    tag.resize(i == 0 ? 31 + 25 : 31, 'X');
    storage.push_back(tag);
  }
  storage.emplace_back("AB.CD.WORD.1");
  storage.emplace_back("AB.CD.WORD.2");
  std::vector<std::string_view> tags(storage.begin(), storage.end());
  std::vector<OrderWish> wishes = {OrderWish{63, "1"}, OrderWish{64, "2"}};
  for (std::size_t i = 0; i < 63; ++i) wishes.push_back(OrderWish{62 - i, std::to_string(i + 3)});
  OrderPlan plan = PlanOrderList(tags, wishes);
  EXPECT_EQ(plan.fates, std::vector<WishFate>(wishes.size(), WishFate::kKept));
  EXPECT_LE(plan.bytes, 2048u);
  ASSERT_EQ(plan.lines.size(), 64u);
  EXPECT_LT(plan.lines[0].size(), std::string("*.WORD.*").size()) << plan.lines[0];
}

// What vostel writes from an order list of every kind over tags of several
// dotted words: the blocks in writing order, each with its record and name.
struct Written {
  mixed_order::MixedOrder made;
  std::vector<RunBlock> blocks;
};

Written WriteFromMixedList(std::mt19937& rng, std::size_t area_count, std::size_t fill = 0) {
  Written w{mixed_order::MakeMixedOrder(rng, area_count, fill), {}};
  w.blocks =
      RunSetupInMemory(WithCrLf(w.made.Setup()), fetest::BuildFastEcho(w.made.fastecho)).blocks;
  return w;
}

// The tags of the written file's areas, and the blocks as the wishes of an
// order list.
std::vector<std::string_view> TagsOf(const Written& written) {
  std::vector<std::string_view> tags;
  for (const fetest::Area& a : written.made.fastecho.areas) tags.push_back(a.tag);
  return tags;
}
std::vector<OrderWish> WishesOf(const Written& written) {
  std::vector<OrderWish> wishes;
  for (const RunBlock& block : written.blocks)
    wishes.push_back(OrderWish{block.record, block.name});
  return wishes;
}

// How the plan does on one list: whether it fits and vostel's own code
// places and names every area as it stands in the control file, and its
// lines and bytes against the list that wrote the file.
struct Outcome {
  bool whole = false;
  std::size_t lines = 0, original_lines = 0, bytes = 0;
  std::size_t text_hash = 0;  // of the learned lines, to tell two plans apart
};

Outcome LearnMixedList(unsigned seed, std::size_t fill) {
  std::mt19937 rng(seed);
  Written written = WriteFromMixedList(rng, 1500, fill);
  const std::vector<std::string_view> tags = TagsOf(written);
  const std::vector<OrderWish> wishes = WishesOf(written);
  OrderPlan plan = PlanOrderList(tags, wishes);
  Outcome outcome{false, plan.lines.size(), written.made.lines.size(), plan.bytes, 0};
  std::string text;
  for (const std::string& line : plan.lines) text.append(line).append("\n");
  outcome.text_hash = std::hash<std::string>{}(text);
  if (plan.fates != std::vector<WishFate>(wishes.size(), WishFate::kKept)) return outcome;
  if (plan.bytes > kOrderListCapacity) return outcome;
  mixed_order::MixedOrder learned{written.made.fastecho, plan.lines};
  SetupRunResult run =
      RunSetupInMemory(WithCrLf(learned.Setup()), fetest::BuildFastEcho(written.made.fastecho));
  if (run.blocks.size() < wishes.size()) return outcome;
  for (std::size_t i = 0; i < wishes.size(); ++i) {
    if (run.blocks[i].record != wishes[i].area || run.blocks[i].name != wishes[i].name)
      return outcome;
  }
  outcome.whole = true;
  return outcome;
}

// Not run with the suite: the plan over many random lists, one line a list
// ("seed fill whole lines original-lines bytes hash-of-lines"), to compare a change of
// the plan over every seed. VOSTEL_ORDER_SEEDS=FIRST-LAST (1-3000 unless
// given), VOSTEL_ORDER_FILL=0 for the short lists (2048 unless given):
//   unit_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*DISABLED_MeasureMixedLists' > counts.txt
TEST(OrderPlanTest, DISABLED_MeasureMixedLists) {
  unsigned first = 1, last = 3000;
  if (const char* seeds = std::getenv("VOSTEL_ORDER_SEEDS")) {
    ASSERT_EQ(std::sscanf(seeds, "%u-%u", &first, &last), 2) << seeds;
  }
  std::size_t fill = kOrderListCapacity;
  if (const char* text = std::getenv("VOSTEL_ORDER_FILL")) fill = std::strtoul(text, nullptr, 10);
  for (unsigned seed = first; seed <= last; ++seed) {
    Outcome o = LearnMixedList(seed, fill);
    std::printf("%u %zu %d %zu %zu %zu %zx\n", seed, fill, o.whole ? 1 : 0, o.lines,
                o.original_lines, o.bytes, o.text_hash);
  }
}

// For a control file that vostel wrote from an order list that fits, the
// plan fits too, is hardly longer, and vostel's own code places and names
// every area as it stands in that file.
TEST(OrderPlanTest, LearnsTheListsOfMixedLinesOverDottedTags) {
  // Lists of some 45 lines; then lists that fill the order list's 2048
  // bytes with literal tags, of which the learned lines must fit too (154
  // fits only once neighbouring lines are joined and masks cut back; in 15
  // a run of two of the original's lines steps down to a mask that loses
  // areas, again and again after each cut, unless the step is taken back;
  // 169, 194 and 534 place every run alone in a few bytes too many, 534 in
  // one, until masks are cut back further). In the rest a line that
  // cannot step down takes an area of another run, or loses one, round
  // after round, and is trimmed an area a round until the mending falls
  // back to lines of single tags: unless an area whose conflict lasts gets
  // a line of its own, 1117, 1149 and 1729 do not fit, 1220, 1793, 1904 and
  // 2410 come back 61 to 83 lines longer than the original, and the short
  // lists 868 and 2511 11 and 63 lines longer. In 790 and the short lists
  // 1198 and 1449 a name-only line renames an area inside the run of a
  // mask; the piece cut off from there on keeps the same mask and loses
  // every area to the line before, so that it is trimmed to lines of single
  // tags (14 and 27 lines longer) unless the pieces of one area join back.
  // 1302 and 1882 come back 18 and 11 lines longer unless a conflict may
  // last 16 rounds before its area gets a line of its own, the short list
  // 3566 98 lines longer unless it may last only 2. In 1217 and the short
  // list 1393 a run under one mask ("*.TALK", "*.FILES") has its names
  // broken by two name-only lines, at one area and at the next: the pieces before and after keep
  // the same mask, and unless the area between joins them from the first
  // lines on, the first piece takes the second's areas and is trimmed to
  // lines of single tags (49 and 47 lines longer). In the short lists 4936
  // and 1737 the areas of a line of a dotted word inside ("*.EU.*",
  // "*.US.*") all share a longer beginning ("ZONE2.EU.", "GAME.US."): the
  // mask of that beginning takes other lines' areas, the next one
  // ("ZONE2.*") takes areas that no wish names, and unless the run steps on
  // down to the word, it is cut into lines of single tags (24 and 21 lines
  // longer). In the short lists 5347 and 1708 a name-only line renames an area
  // inside the run of a mask ("*.FILES", "FIDO.*"); the piece from there on
  // goes on by its names into the lines after it, so that what its tags share
  // is nothing ("*"), and it loses its areas to the piece before, which is
  // trimmed to lines of single tags (12 and 14 lines longer) unless the run
  // without a literal byte is cut; without that cut the filled 2513 comes back
  // 5 lines longer too. The short list 2196 (a run renamed inside by a
  // name-only line, cut there) takes 12 rounds of mending and comes back 8
  // lines longer unless a plan that takes 12 is planned again.
  std::vector<std::pair<unsigned, std::size_t>> cases;
  for (unsigned seed :
       {1u,   2u,    3u,    4u,    5u,    6u,    7u,    8u,    9u,    10u,   11u,  12u,
        868u, 2511u, 1198u, 1449u, 3566u, 1393u, 4936u, 1737u, 5347u, 1708u, 2196u})
    cases.emplace_back(seed, 0);
  for (unsigned seed : {101u,  102u,  103u,  104u,  105u,  154u,  15u,  169u,  194u,  534u,  1117u,
                        1149u, 1729u, 1220u, 1793u, 1904u, 2410u, 790u, 1302u, 1882u, 1217u, 2513u})
    cases.emplace_back(seed, kOrderListCapacity);
  for (auto [seed, fill] : cases) {
    std::mt19937 rng(seed);
    Written written = WriteFromMixedList(rng, 1500, fill);
    const std::vector<std::string_view> tags = TagsOf(written);
    const std::vector<OrderWish> wishes = WishesOf(written);
    OrderPlan plan = PlanOrderList(tags, wishes);
    const std::string context = "seed " + std::to_string(seed) + (fill > 0 ? ", filled" : "");
    EXPECT_EQ(plan.fates, std::vector<WishFate>(wishes.size(), WishFate::kKept)) << context;
    EXPECT_LE(plan.lines.size(), written.made.lines.size() + 3) << context;
    EXPECT_LE(plan.bytes, kOrderListCapacity) << context;
    mixed_order::MixedOrder learned{written.made.fastecho, plan.lines};
    SetupRunResult run =
        RunSetupInMemory(WithCrLf(learned.Setup()), fetest::BuildFastEcho(written.made.fastecho));
    // The areas no wish names follow under the closing line.
    ASSERT_GE(run.blocks.size(), wishes.size()) << context;
    for (std::size_t i = 0; i < wishes.size(); ++i) {
      ASSERT_EQ(run.blocks[i].record, wishes[i].area) << context << " block " << i;
      ASSERT_EQ(run.blocks[i].name, wishes[i].name) << context << " block " << i;
    }
  }
}

}  // namespace
}  // namespace vostel
