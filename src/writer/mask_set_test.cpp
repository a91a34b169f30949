#include "writer/mask_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mask_oracle.h"

namespace vostel {
namespace {

using mask_oracle::PlainStep;
using mask_oracle::RandomMask;
using mask_oracle::RandomText;
using mask_oracle::Shown;

TEST(MaskSetTest, AgreesWithTheLiteralScan) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> masks;
    for (unsigned n = 1 + rng() % 10; n > 0; --n) masks.push_back(RandomMask(rng));
    MaskSet set(masks);
    for (int t = 0; t < 8; ++t) {
      // Halfway, the set is made again with one mask more.
      if (t == 4) {
        masks.push_back(RandomMask(rng));
        set = MaskSet(masks);
      }
      const std::string text = RandomText(rng);
      std::vector<std::pair<std::size_t, MatchCount>> want, got;
      std::optional<std::size_t> best;
      MatchCount best_count = -1;
      for (std::size_t i = 0; i < masks.size(); ++i) {
        MatchCount count = 0;
        if (!PlainStep(masks[i], 0, text, 0, count)) continue;
        want.emplace_back(i, count);
        if (count > best_count) {
          best_count = count;
          best = i;
        }
      }
      MaskSet::Matcher matcher(set);
      matcher.ForEachMatch(text,
                           [&](std::size_t i, MatchCount count) { got.emplace_back(i, count); });
      std::string context = "round " + std::to_string(round) + " text [" + Shown(text) + "]";
      for (const std::string& m : masks) context += " [" + Shown(m) + "]";
      ASSERT_EQ(got, want) << context;
      std::optional<MaskSet::Best> chosen = matcher.BestMatch(text);
      ASSERT_EQ(chosen.has_value(), best.has_value()) << context;
      if (best) {
        ASSERT_EQ(chosen->index, *best) << context;
        ASSERT_EQ(chosen->count, best_count) << context;
      }
    }
  }
}

// Sets of many masks, whose candidates for a text are put in the order of
// adding (by a bit for each mask, or by sorting when the set is much larger
// than the candidates) and mostly passed over by their bound.
TEST(MaskSetTest, TheBestOfManyMasksIsTheLiteralScans) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> masks;
    // Half the rounds a large set of literal tags that no text matches, so
    // that few candidates stand against many masks.
    const unsigned literals = round % 2 == 0 ? 0 : 3000;
    for (unsigned n = 0; n < literals; ++n) masks.push_back("L" + std::to_string(n));
    for (unsigned n = 20 + rng() % 200; n > 0; --n) {
      masks.insert(masks.begin() + static_cast<std::ptrdiff_t>(rng() % (masks.size() + 1)),
                   rng() % 3 == 0 ? "*" + RandomMask(rng) + "*" : RandomMask(rng));
    }
    const MaskSet set(masks);
    MaskSet::Matcher matcher(set);
    for (int t = 0; t < 50; ++t) {
      const std::string text = RandomText(rng);
      std::optional<std::size_t> best;
      MatchCount best_count = -1;
      for (std::size_t i = 0; i < masks.size(); ++i) {
        MatchCount count = 0;
        if (PlainStep(masks[i], 0, text, 0, count) && count > best_count) {
          best_count = count;
          best = i;
        }
      }
      std::optional<MaskSet::Best> chosen = matcher.BestMatch(text);
      const std::string context = "round " + std::to_string(round) + " text [" + Shown(text) + "]";
      ASSERT_EQ(chosen.has_value(), best.has_value()) << context;
      if (best) {
        ASSERT_EQ(chosen->index, *best) << context << " [" << Shown(masks[chosen->index]) << "]";
        ASSERT_EQ(chosen->count, best_count) << context;
      }
    }
  }
}

TEST(MaskSetTest, ShapesOfTheOrderList) {
  // Literal tags, heads, tails, heads with tails, "?" forms, many stars and
  // masks without literals, as an order list holds them; and pieces longer
  // than the automaton takes of them.
  const std::vector<std::string> masks = {"FIDO.TALK",
                                          "FIDO.*",
                                          "*.TALK",
                                          "FIDO.*.TALK",
                                          "FI?O.T*",
                                          "*A*L*K*",
                                          "*",
                                          "?????????",
                                          "",
                                          "*.TA?K",
                                          "FIDO.TALK",
                                          "INTERNATIONAL.NETWORK.*",
                                          "*.NETWORK.ANNOUNCEMENTS",
                                          "?NTERNATIONAL.NETWORK.ANNOUNCEMENTS",
                                          "INTERNATIONAL.NETWORK.ANNOUNCEMENT?",
                                          "*NATIONAL.NETWORK.ANNOUNCE*",
                                          "INTERNATIONAL*NETWORK.ANNOUNCEMENTS",
                                          "INTERNATIONAL.NETWORK.ANNOUNCEMENTS"};
  const MaskSet set(masks);
  MaskSet::Matcher matcher(set);
  for (const char* text :
       {"FIDO.TALK", "FIDO.TALKS", "RU.TALK", "FIDO.", "", "AXLXK", "F.TALK",
        "INTERNATIONAL.NETWORK.ANNOUNCEMENTS", "INTERNATIONAL.NETWORK.ANNOUNCEMENTZ",
        "XNTERNATIONAL.NETWORK.ANNOUNCEMENTS", "NATIONAL.NETWORK.ANNOUNCEMENTS",
        "INTERNATIONAL.NETWORK.ANNOUNCEMENTSS", "INTERNATIONAL.NEWS", "WORK.ANNOUNCEMENTS",
        "INTERNATIONAL.NEW.ANNOUNCEMENTS"}) {
    std::vector<std::pair<std::size_t, MatchCount>> want, got;
    for (std::size_t i = 0; i < masks.size(); ++i) {
      MatchCount count = 0;
      if (PlainStep(masks[i], 0, text, 0, count)) want.emplace_back(i, count);
    }
    matcher.ForEachMatch(text,
                         [&](std::size_t i, MatchCount count) { got.emplace_back(i, count); });
    EXPECT_EQ(got, want) << text;
  }
}

// A byte at the very start or end of a mask is a second needle, found by the
// walks in from there (*TALK*7 is a candidate only for texts that end in 7):
// a mask filed under it must still be found wherever it matches, and one
// whose needles settle the match must match.
TEST(MaskSetTest, ASingleByteAtAnEndIsASecondNeedle) {
  const std::vector<std::string> masks = {"*TALK*7", "7*TALK",   "*TALK?7", "A*B",
                                          "A?*B",    "*A?B*",    "?A*B",    "*TALK*",
                                          "*7*B",    "B*TALK*7", "AB?C*D"};
  const MaskSet set(masks);
  MaskSet::Matcher matcher(set);
  for (const char* text : {"FIDO.TALK.7", "FIDO.TALK.8", "7.TALK",  "TALK7", "TALKX7", "TALK", "7",
                           "AB",          "A.B",         "XAB",     "XA.B",  "AXB",    "B",    "A",
                           "B.TALK.7",    "B.TALK.77",   "ATALK7B", "77B",   "ABXXD",  "ABXCD"}) {
    std::vector<std::pair<std::size_t, MatchCount>> want, got;
    std::optional<std::size_t> best;
    MatchCount best_count = -1;
    for (std::size_t i = 0; i < masks.size(); ++i) {
      MatchCount count = 0;
      if (!PlainStep(masks[i], 0, text, 0, count)) continue;
      want.emplace_back(i, count);
      if (count > best_count) {
        best_count = count;
        best = i;
      }
    }
    matcher.ForEachMatch(text,
                         [&](std::size_t i, MatchCount count) { got.emplace_back(i, count); });
    EXPECT_EQ(got, want) << text;
    const std::optional<MaskSet::Best> chosen = matcher.BestMatch(text);
    ASSERT_EQ(chosen.has_value(), best.has_value()) << text;
    if (best) {
      EXPECT_EQ(chosen->index, *best) << text;
    }
  }
}

}  // namespace
}  // namespace vostel
