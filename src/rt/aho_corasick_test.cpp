/*
 * Checks the automaton against a plain search that compares substrings one by one, over 2000
 * rounds of random patterns and texts, then checks an automaton built from no patterns. Each round
 * adds its patterns, calls Build and only then searches. Results are compared as ordered lists of
 * ends and lengths, so the order of the reports is tested along with their presence.
 */
#include "rt/aho_corasick.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vostel {
namespace {

// Lengths run from 0 to `longest`, both included. So few distinct bytes make overlapping and
// repeated patterns frequent, and \xFF is negative where char is signed, which would upset an
// unconverted table index.
std::string RandomBytes(std::mt19937& rng, unsigned longest) {
  static const char kBytes[] = {'a', 'b', 'a', '\xFF'};
  std::string s;
  for (unsigned n = rng() % (longest + 1); n > 0; --n) s += kBytes[rng() % 4];
  return s;
}

TEST(AhoCorasickTest, FindsWhatALiteralSearchFinds) {
  std::mt19937 rng(77);
  for (int round = 0; round < 2000; ++round) {
    AhoCorasick automaton;
    std::vector<std::string> patterns;
    for (unsigned n = rng() % 8; n > 0; --n) {
      std::string p = RandomBytes(rng, 4);
      if (p.empty()) continue;
      const std::uint32_t id = automaton.Add(p);
      // A new id equals the number of patterns kept so far, so `patterns` stays indexed by id.
      if (id == patterns.size()) patterns.push_back(p);
      ASSERT_EQ(patterns[id], p);  // a pattern added again keeps its id
    }
    automaton.Build();
    const std::string text = RandomBytes(rng, 20);

    // Every occurrence, by end and the longer first at one end.
    std::vector<std::pair<std::size_t, std::size_t>> want, got;  // (end, length)
    for (std::size_t end = 1; end <= text.size(); ++end) {
      for (std::size_t length = end; length > 0; --length) {
        for (const std::string& p : patterns) {
          if (p.size() == length && text.compare(end - length, length, p) == 0) {
            want.emplace_back(end, length);
          }
        }
      }
    }
    automaton.Scan(text, [&](std::uint32_t id, std::size_t end) {
      got.emplace_back(end, patterns[id].size());
    });
    ASSERT_EQ(got, want) << "round " << round;

    // The patterns that begin the text, and those that, reversed, end it.
    std::vector<std::uint32_t> ids(text.size());
    std::vector<std::size_t> prefixes, want_prefixes, reversed, want_reversed;
    for (std::size_t k = 0, n = automaton.Prefixes(text, ids.data()); k < n; ++k) {
      prefixes.push_back(patterns[ids[k]].size());
    }
    for (std::size_t k = 0, n = automaton.ReversedPrefixes(text, ids.data()); k < n; ++k) {
      reversed.push_back(patterns[ids[k]].size());
    }
    for (std::size_t length = 1; length <= text.size(); ++length) {
      for (const std::string& p : patterns) {
        if (p.size() != length) continue;
        if (text.compare(0, length, p) == 0) want_prefixes.push_back(length);
        // The first `length` bytes of the reversed text: for "abb" and length 2 this is "bb".
        if (std::string(text.rbegin(), text.rbegin() + static_cast<std::ptrdiff_t>(length)) == p) {
          want_reversed.push_back(length);
        }
      }
    }
    ASSERT_EQ(prefixes, want_prefixes) << "round " << round;
    ASSERT_EQ(reversed, want_reversed) << "round " << round;
  }
}

TEST(AhoCorasickTest, NoPatterns) {
  AhoCorasick automaton;
  automaton.Build();
  int reports = 0;
  automaton.Scan("abc", [&](std::uint32_t, std::size_t) { ++reports; });
  // Prefixes needs room for text.size() ids, three here, even when it finds none.
  std::uint32_t ids[3];
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(automaton.Prefixes("abc", ids), 0u);
}

}  // namespace
}  // namespace vostel
