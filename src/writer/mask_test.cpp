#include "writer/mask.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <random>
#include <string>

#include "mask_oracle.h"

namespace vostel {
namespace {

using mask_oracle::PlainStep;
using mask_oracle::RandomMask;
using mask_oracle::RandomText;
using mask_oracle::Shown;

// A mask keeps its runs in place when it has one star at most: a copy or a
// moved mask holds its own, whatever becomes of the one it came from.
TEST(CompiledMaskTest, ACopyAndAMovedMaskKeepTheirOwnRuns) {
  for (const char* text : {"RU.TALK", "*.TALK", "R*.*K", "*A*L*"}) {
    CompiledMask original(text);
    const CompiledMask copied(original);
    CompiledMask from(text);
    const CompiledMask moved(std::move(from));
    CompiledMask assigned("X");
    assigned = original;
    original = CompiledMask("Q");
    from = CompiledMask("Q");
    for (const CompiledMask* mask :
         std::initializer_list<const CompiledMask*>{&copied, &moved, &assigned}) {
      MatchCount count = 0;
      EXPECT_TRUE(mask->Match("RU.TALK", &count)) << text;
      EXPECT_FALSE(mask->Match("Q")) << text;
    }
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
