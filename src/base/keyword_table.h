// A fixed set of keywords looked up ignoring the case of "a" to "z", by the
// word's length and first letter: a word is compared with the one or two
// keywords that share both, not with each keyword in turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vostel {

class KeywordTable {
 public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  // The longest keyword and the most keywords a table holds.
  static constexpr std::size_t kLongest = 31;
  static constexpr std::size_t kMost = 255;

  // `words`: at most kMost, each 1 to kLongest bytes long; a word that is
  // there twice is found at its first place.
  explicit KeywordTable(std::span<const std::string_view> words);

  // The index into `words` of the keyword equal to `word` ignoring the case
  // of "a" to "z"; kNotFound when none is.
  std::size_t Find(std::string_view word) const {
    if (word.empty() || word.size() > kLongest) return kNotFound;
    for (std::uint8_t at = first_[Bucket(word)]; at != 0; at = next_[at - 1]) {
      if (entries_[at - 1].Matches(word)) return at - 1u;
    }
    return kNotFound;
  }

 private:
  // A keyword made ready for comparing: each letter in small, and a mask
  // with the bit of the letter case where it has a letter. A byte matches
  // when it is the same with that bit set: for a letter only the letter in
  // either case does, for any other byte only the byte itself.
  struct Entry {
    std::array<char, kLongest> lower{}, mask{};
    bool Matches(std::string_view word) const {  // of the keyword's length
      for (std::size_t i = 0; i < word.size(); ++i) {
        if ((word[i] | mask[i]) != lower[i]) return false;
      }
      return true;
    }
  };

  // Bytes that are the same letter in either case share their low five
  // bits: the bucket is those and the length.
  static std::size_t Bucket(std::string_view word) {
    return word.size() << 5 | (static_cast<unsigned char>(word[0]) & 0x1Fu);
  }

  std::vector<Entry> entries_;
  // 1-based indexes into entries_, 0 for none: the first keyword of each
  // bucket, and the next keyword of the same bucket after each.
  std::array<std::uint8_t, (kLongest + 1) << 5> first_{};
  std::vector<std::uint8_t> next_;
};

}  // namespace vostel
