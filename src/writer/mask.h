// Wildcard masks: "*" matches any run of bytes (shortest first), "?" one
// byte, every other byte itself. The literal count adds 1 for every literal
// byte that matched during the whole search, in abandoned attempts too, and
// ranks masks by how specific they are.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "rt/flat_map.h"

namespace vostel {

using MatchCount = std::int64_t;

// A mask prepared once for matching many texts.
class CompiledMask {
 public:
  explicit CompiledMask(std::string_view mask);

  // True when the whole `text` matches the whole mask. When `count` is given
  // it receives the literal count (meaningful after a match only); it
  // saturates at the largest MatchCount instead of overflowing.
  bool Match(std::string_view text, MatchCount* count = nullptr) const;
  // Whether `text` matches, without the count: the runs between the stars
  // are placed leftmost, one after the other.
  bool CanMatch(std::string_view text) const;

  // The first byte when it is a literal; -1 when the mask begins with a
  // wildcard or is empty.
  int first_literal() const { return first_literal_; }
  // The last byte when it is a literal; -1 when the mask ends with a wildcard
  // or is empty.
  int last_literal() const { return last_literal_; }
  // The number of literal bytes before the first wildcard, and whether the
  // mask has no wildcard at all.
  std::size_t literal_prefix() const { return prefix_; }
  bool is_literal() const { return prefix_ == mask_.size(); }

 private:
  // The search for masks of no simpler shape, kept apart so that the direct
  // tests stay small.
  bool MatchGeneral(std::string_view text, MatchCount* count) const;

  // Shapes whose search reduces to a direct test; the general search
  // handles the rest.
  enum class Shape { kGeneral, kNoStar, kStarsOnly, kHeadThenStar, kStarThenTail };

  std::string mask_;
  Shape shape_ = Shape::kGeneral;
  std::size_t literals_ = 0;  // literal bytes of the mask
  std::size_t stars_ = 0;
  std::size_t fixed_ = 0;   // bytes that are no star
  std::size_t prefix_ = 0;  // literal bytes before the first wildcard
  std::size_t suffix_ = 0;  // literal bytes after the last wildcard
  // The runs between stars (positions in the mask), for deciding quickly
  // whether a text can match at all.
  std::vector<std::pair<std::size_t, std::size_t>> segments_;
  int first_literal_ = -1;
  int last_literal_ = -1;
};

inline bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count = nullptr) {
  return CompiledMask(mask).Match(text, count);
}

// Masks kept in order, filed by what a text must hold to match them (the
// whole text for a mask without wildcards, its first bytes or its last byte)
// so that only the masks that can match a text are tried.
class MaskSet {
 public:
  void Add(std::string_view mask);
  std::size_t size() const { return masks_.size(); }
  const CompiledMask& operator[](std::size_t i) const { return masks_[i]; }

  // Calls fn(index, count) for every mask that matches `text`, in the order
  // the masks were added.
  template <typename Fn>
  void ForEachMatch(std::string_view text, Fn&& fn) const {
    // The lists that can hold a match; each mask is in one list only, and
    // every list is in the order of adding, so they are merged.
    const std::uint32_t* at[5];
    const std::uint32_t* end[5];
    std::size_t count = 0;
    auto add = [&](const std::vector<std::uint32_t>* list) {
      if (list == nullptr || list->empty()) return;
      at[count] = list->data();
      end[count] = list->data() + list->size();
      ++count;
    };
    add(&wild_);
    if (!text.empty()) {
      add(exact_.Find(TextHash(text)));
      if (text.size() >= 2) add(by_first_two_.Find(FirstTwo(text)));
      add(&by_first_[static_cast<unsigned char>(text.front())]);
      add(&by_last_[static_cast<unsigned char>(text.back())]);
    }
    for (;;) {
      std::size_t pick = count;
      std::uint32_t next = 0;
      for (std::size_t l = 0; l < count; ++l) {
        if (at[l] != end[l] && (pick == count || *at[l] < next)) {
          pick = l;
          next = *at[l];
        }
      }
      if (pick == count) return;
      ++at[pick];
      MatchCount literal_count = 0;
      if (masks_[next].Match(text, &literal_count))
        fn(static_cast<std::size_t>(next), literal_count);
    }
  }

 private:
  static std::uint16_t FirstTwo(std::string_view s) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[0]) << 8 |
                                      static_cast<unsigned char>(s[1]));
  }
  // A hash of the whole text, eight bytes at a time.
  static std::uint64_t TextHash(std::string_view s) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * kMultiplier;
    std::size_t i = 0;
    auto mix = [&](std::uint64_t word) {
      h = (h ^ word) * kMultiplier;
      h ^= h >> 32;
    };
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      mix(word);
    }
    if (i < s.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, s.data() + i, s.size() - i);
      mix(word);
    }
    return h;
  }

  std::vector<CompiledMask> masks_;
  // Masks without wildcards by the hash of their text (a mask whose hash only
  // collides is ruled out by matching it).
  FlatMap<std::vector<std::uint32_t>> exact_;
  FlatMap<std::vector<std::uint32_t>> by_first_two_;
  std::array<std::vector<std::uint32_t>, 256> by_first_;  // masks that begin with one literal
  std::array<std::vector<std::uint32_t>, 256> by_last_;   // others that end with a literal
  std::vector<std::uint32_t> wild_;                       // the rest
};

}  // namespace vostel
