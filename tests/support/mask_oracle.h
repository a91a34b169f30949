// Test helper: the plain recursive search of a wildcard mask, the oracle of
// the matchers, and random masks and texts of pieces that repeat and overlap.
#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "writer/mask.h"

namespace vostel::mask_oracle {

// The plain recursive search, step by step as the matcher is described: the
// oracle of the remembering one.
inline bool PlainStep(std::string_view mask, std::size_t m, std::string_view text, std::size_t t,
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

// Masks made of pieces that repeat and overlap, with "?" and "*" in every
// mix, bytes above 127, and empty masks; texts from the same bytes, empty
// ones included.
inline std::string RandomMask(std::mt19937& rng) {
  static const char* const kPieces[] = {"A", "B", "AB", "ABA", "BAB", "AA", "\xE9", "A\xE9",
                                        ".", "?", "*",  "**",  "?*",  "*?", "A?B",  "\x80."};
  std::string mask;
  for (unsigned n = rng() % 6; n > 0; --n) mask += kPieces[rng() % std::size(kPieces)];
  return mask;
}

inline std::string RandomText(std::mt19937& rng) {
  static const char kBytes[] = {'A', 'B', 'A', '.', '\xE9', '\x80'};
  std::string text;
  for (unsigned n = rng() % 13; n > 0; --n) text += kBytes[rng() % std::size(kBytes)];
  return text;
}

inline std::string Shown(std::string_view bytes) {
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

}  // namespace vostel::mask_oracle
