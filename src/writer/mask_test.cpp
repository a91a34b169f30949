#include "writer/mask.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vostel {
namespace {

// The plain recursive search, step by step as the matcher is described: the
// oracle of the remembering one.
bool PlainStep(std::string_view mask, std::size_t m, std::string_view text, std::size_t t,
               MatchCount& count) {
  for (;;) {
    if (m == mask.size()) return t == text.size();
    if (mask[m] == '*') {
      ++m;
      for (; t < text.size(); ++t) {
        if (PlainStep(mask, m, text, t, count)) return true;
      }
      continue;
    }
    if (t == text.size()) return false;
    if (mask[m] != '?') {
      if (mask[m] != text[t]) return false;
      ++count;
    }
    ++m;
    ++t;
  }
}

TEST(MatchMaskTest, WorkedExamples) {
  struct Case {
    const char* mask;
    const char* text;
    bool match;
    MatchCount count;
  } cases[] = {
      {"ECHO.*", "ECHO.TALK", true, 5},
      {"*.TALK", "RU.TALK", true, 5},
      {"*A", "AAA", true, 3},
      {"R*U", "RUSSIAN.RU", true, 3},
      {"R?.*", "RU.SYSOP", true, 2},
      {"*", "ANY", true, 0},
      {"*", "", true, 0},
      {"", "", true, 0},
      {"", "X", false, 0},
      {"ECHO.?", "ECHO.", false, 0},
      {"echo.*", "ECHO.TALK", false, 0},
      {"*S", "SSS", true, 3},
      {"S?S", "SSS", true, 2},
      {"ABC", "ABC", true, 3},
      {"ABC?", "ABC", false, 0},
      {"**A", "AAA", true, 3},
      {"AB*", "ABXYZ", true, 2},
  };
  for (const Case& c : cases) {
    MatchCount count = -7;
    EXPECT_EQ(MatchMask(c.mask, c.text, &count), c.match) << c.mask << " " << c.text;
    if (c.match) {
      EXPECT_EQ(count, c.count) << c.mask << " " << c.text;
    }
    EXPECT_EQ(MatchMask(c.mask, c.text), c.match);
  }
}

TEST(MatchMaskTest, AgreesWithThePlainSearch) {
  std::mt19937 rng(12345);
  const char mask_chars[] = "AB*?.\xE9";
  const char text_chars[] = "AB.\xE9";
  for (int i = 0; i < 20000; ++i) {
    std::string mask, text;
    int ml = static_cast<int>(rng() % 9), tl = static_cast<int>(rng() % 10);
    for (int k = 0; k < ml; ++k) mask += mask_chars[rng() % 6];
    for (int k = 0; k < tl; ++k) text += text_chars[rng() % 4];
    MatchCount plain = 0, fast = 0;
    bool want = PlainStep(mask, 0, text, 0, plain);
    ASSERT_EQ(MatchMask(mask, text, &fast), want) << mask << " " << text;
    if (want) {
      ASSERT_EQ(fast, plain) << mask << " " << text;
    }
  }
}

// Masks made of pieces that repeat and overlap, with "?" and "*" in every
// mix, bytes above 127, and empty masks; texts from the same bytes, empty
// ones included.
std::string RandomMask(std::mt19937& rng) {
  static const char* const kPieces[] = {"A", "B", "AB", "ABA", "BAB", "AA", "\xE9", "A\xE9",
                                        ".", "?", "*",  "**",  "?*",  "*?", "A?B",  "\x80."};
  std::string mask;
  for (unsigned n = rng() % 6; n > 0; --n) mask += kPieces[rng() % std::size(kPieces)];
  return mask;
}

std::string RandomText(std::mt19937& rng) {
  static const char kBytes[] = {'A', 'B', 'A', '.', '\xE9', '\x80'};
  std::string text;
  for (unsigned n = rng() % 13; n > 0; --n) text += kBytes[rng() % std::size(kBytes)];
  return text;
}

std::string Shown(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown += c;
    } else {
      shown += "\\x" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15];
    }
  }
  return shown;
}

TEST(MaskSetTest, AgreesWithTheLiteralScan) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 3000; ++round) {
    MaskSet set;
    std::vector<std::string> masks;
    for (unsigned n = 1 + rng() % 10; n > 0; --n) {
      masks.push_back(RandomMask(rng));
      set.Add(masks.back());
    }
    for (int t = 0; t < 8; ++t) {
      // Halfway, a mask is added to a set that has been searched.
      if (t == 4) {
        masks.push_back(RandomMask(rng));
        set.Add(masks.back());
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

// The bound that the best mask's choice prunes by holds for every match:
// the count of a match never exceeds it.
TEST(MatchMaskTest, TheCountBoundHoldsForEveryMatch) {
  std::mt19937 rng(2718);
  int tight = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string mask = RandomMask(rng);
    const std::string text = RandomText(rng);
    MatchCount count = 0;
    if (!PlainStep(mask, 0, text, 0, count)) continue;
    std::array<std::uint32_t, 256> bytes{};
    for (char c : text) ++bytes[static_cast<unsigned char>(c)];
    const MatchCount bound = CompiledMask(mask).CountBound(text, bytes);
    ASSERT_GE(bound, count) << "[" << Shown(mask) << "] [" << Shown(text) << "]";
    if (bound == count) ++tight;
  }
  EXPECT_GT(tight, 1000);  // the bound is reached, not only never passed
  // Runs of one literal between stars: one attempt each in a match.
  std::array<std::uint32_t, 256> bytes{};
  for (char c : std::string("HAM.ECHO.HAM.ECHO")) ++bytes[static_cast<unsigned char>(c)];
  EXPECT_EQ(CompiledMask("*H*A*M*.*E*C*H*O*").CountBound("HAM.ECHO.HAM.ECHO", bytes), 8);
}

// Sets of many masks, whose candidates for a text are put in the order of
// adding (by a bit for each mask, or by sorting when the set is much larger
// than the candidates) and mostly passed over by their bound.
TEST(MaskSetTest, TheBestOfManyMasksIsTheLiteralScans) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 40; ++round) {
    MaskSet set;
    std::vector<std::string> masks;
    // Half the rounds a large set of literal tags that no text matches, so
    // that few candidates stand against many masks.
    const unsigned literals = round % 2 == 0 ? 0 : 3000;
    for (unsigned n = 0; n < literals; ++n) masks.push_back("L" + std::to_string(n));
    for (unsigned n = 20 + rng() % 200; n > 0; --n) {
      masks.insert(masks.begin() + static_cast<std::ptrdiff_t>(rng() % (masks.size() + 1)),
                   rng() % 3 == 0 ? "*" + RandomMask(rng) + "*" : RandomMask(rng));
    }
    for (const std::string& m : masks) set.Add(m);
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
  MaskSet set;
  for (const std::string& m : masks) set.Add(m);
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

TEST(MatchMaskTest, ManyStarsStayFast) {
  std::string text(60, 'a');
  text += 'b';
  std::string mask = "*a*a*a*a*a*a*a*a*a*a*a*a*c";
  EXPECT_FALSE(MatchMask(mask, text));
  MatchCount count = 0;
  EXPECT_TRUE(MatchMask("*a*a*a*a*a*a*a*a*a*a*a*a*b", text, &count));
  EXPECT_EQ(count, 13);
  // The count saturates instead of overflowing.
  std::string stars;
  for (int i = 0; i < 200; ++i) stars += "*a";
  std::string long_text(400, 'a');
  EXPECT_TRUE(MatchMask(stars + "*", long_text, &count));
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace vostel
