// Wildcard masks: "*" matches any run of bytes (shortest first), "?" one
// byte, every other byte itself. The literal count adds 1 for every literal
// byte that matched during the whole search, in abandoned attempts too, and
// ranks masks by how specific they are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rt/aho_corasick.h"
#include "rt/flat_map.h"

namespace vostel {

using MatchCount = std::int64_t;

// Where each of a few bytes next stands in one text, from every position on:
// made once for a text, it places the runs of many masks without a search.
class NextBytes {
 public:
  // The bytes to be asked for, at most 255 of them; forgets the text.
  void SetBytes(std::string_view bytes);
  bool empty() const { return count_ == 0; }
  // Makes the table for `text`.
  void Fill(std::string_view text);
  // The first position from `at` (at most the size of the text) on whose
  // byte is `c`, one of the bytes; the size of the text when there is none.
  std::size_t Find(std::size_t at, char c) const {
    return table_[at * count_ + index_[static_cast<unsigned char>(c)]];
  }
  bool Has(char c) const { return index_[static_cast<unsigned char>(c)] != kNone; }

 private:
  static constexpr std::uint8_t kNone = 0xFF;
  std::array<std::uint8_t, 256> index_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> table_;  // (size + 1) rows of count_ positions
};

// A mask prepared once for matching many texts.
class CompiledMask {
 public:
  explicit CompiledMask(std::string_view mask);

  // True when the whole `text` matches the whole mask. When `count` is given
  // it receives the literal count (meaningful after a match only).
  bool Match(std::string_view text, MatchCount* count = nullptr) const;
  // Whether `text` matches, without the count: the runs between the stars
  // are placed leftmost, one after the other.
  bool CanMatch(std::string_view text) const { return CanMatch(text, nullptr); }
  // The same, with the places of the bytes that begin runs between stars
  // looked up in `next`, filled for `text`, when it has them.
  bool CanMatch(std::string_view text, const NextBytes* next) const;
  // The literal count of a `text` that matches: the search, shortest run
  // first for every star. It saturates at the largest MatchCount instead of
  // overflowing.
  MatchCount Count(std::string_view text) const;
  // A bound that the count of a matching `text` cannot exceed, found without
  // the search from how often each byte stands in it (`bytes`, by byte
  // value). In a text that matches, whatever follows a star matches from a
  // place whenever it matches from a later one; so of a star's attempts the
  // first that places its run whole is the one that succeeds (save at the
  // last run, which must end the text), and a run is tried only where its
  // first byte stands (anywhere when that is "?").
  MatchCount CountBound(std::string_view text, const std::array<std::uint32_t, 256>& bytes) const;

  // The bytes between two stars, or between a star and an end of the mask.
  struct Run {
    std::uint32_t start;     // in the mask
    std::uint32_t length;    // "?" included
    std::uint32_t literals;  // bytes that are no "?"
  };
  std::string_view text() const { return mask_; }
  // The runs in mask order, one more than there are stars: the first stands
  // at the start of every matching text, the last at its end.
  const std::vector<Run>& runs() const { return runs_; }
  // The bytes that are no star: the size of the shortest text that matches.
  std::size_t fixed() const { return fixed_; }
  // The runs between stars that are not empty.
  std::size_t inner_runs() const { return inner_runs_; }

 private:
  std::string mask_;
  std::size_t fixed_ = 0;
  std::size_t inner_runs_ = 0;
  std::size_t searching_ = 0;  // stars that make attempts: all but one that ends the mask
  std::vector<Run> runs_;
};

inline bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count = nullptr) {
  return CompiledMask(mask).Match(text, count);
}

// Masks kept in order and matched against a text all at once. Of each mask
// the literal pieces (the runs of literal bytes) are known together with
// where they must stand: at the start or the end of the text, at a fixed
// distance from one of them, or anywhere between stars. The pieces at the
// start are found by walking the automaton of such pieces in from the start
// of the text, those at the end by walking in from its end, and the others
// by one scan of the text; a mask is tried only when its two rarest pieces
// (or the one it has) were found where they must stand, and a mask whose
// pieces all were, with no run between its stars, matches without being
// tried. A mask without wildcards is looked up by the whole text instead: as
// a piece it would stand for a path of its own in the automaton. Masks
// without a literal byte are tried on every text.
//
// The set holds what is worked out from the masks; a Matcher holds what one
// search needs besides, so that several threads can search one set at once,
// each with a Matcher of its own.
class MaskSet {
 public:
  class Matcher;

  void Add(std::string_view mask);
  std::size_t size() const { return masks_.size(); }
  const CompiledMask& operator[](std::size_t i) const { return masks_[i]; }

  // The first mask, in the order of adding, of those that match a text with
  // the highest count, and that count.
  struct Best {
    std::size_t index;
    MatchCount count;
  };

 private:
  // Set in a candidate whose found pieces settle the match once the text is
  // long enough.
  static constexpr std::uint32_t kMatches = 0x80000000u;
  static constexpr std::uint32_t kNoNeedle = 0xFFFFFFFFu;

  // A piece where it must stand: what the masks are filed under. A piece at
  // the start or the end of the text is found there by the automaton; one
  // at a distance from them is checked when found.
  enum class Check : std::uint8_t { kNone, kFromStart, kFromEnd };
  struct Needle {
    Check check;
    bool second;             // the second needle of a group: its being found is remembered
    std::uint32_t length;    // of the piece
    std::uint32_t distance;  // from the start of the text, or from the end
    // The masks filed under it alone, alone_[alone_first] up to
    // alone_[alone_end], in the order of adding, each maybe with kMatches;
    // and its groups, groups_[groups_first] up to groups_[groups_end].
    std::uint32_t alone_first = 0;
    std::uint32_t alone_end = 0;
    std::uint32_t groups_first = 0;
    std::uint32_t groups_end = 0;
  };
  // The masks filed under one needle that also need another needle found,
  // or a text of one size: masks_of_[first_mask] up to
  // masks_of_[first_mask + mask_count], in the order of adding, each maybe
  // with kMatches.
  struct Group {
    std::uint32_t second;     // a needle, or kNoNeedle
    std::uint32_t text_size;  // for masks without a star: the size of every text they match; else 0
    std::uint32_t first_mask;
    std::uint32_t mask_count;
  };

  // Each mask's count bound, laid out so that the candidates of a text are
  // judged without reaching their masks: a fixed part, and the terms
  // bound_terms_[terms] up to the next mask's `terms`, each counting the
  // places of a byte (or kAnywhere: every place).
  static constexpr std::uint16_t kAnywhere = 256;
  static constexpr std::uint32_t kNoBound = 0xFFFFFFFFu;  // a fixed part too large to keep
  struct PruneBound {
    std::uint32_t base;
    std::uint32_t terms;
  };
  struct PruneTerm {
    std::uint16_t places;  // a byte value, or kAnywhere
    std::uint32_t per_attempt;
  };

  void Build() const;

  std::vector<CompiledMask> masks_;

  // Made from masks_ when a Matcher is first made or used after an Add; each
  // making has a number of its own.
  mutable bool built_ = false;
  mutable std::uint64_t building_ = 0;
  // The pieces at the start of the text, those at its end (reversed), found
  // by walking in from there, and the others, found by scanning.
  mutable AhoCorasick starts_;
  mutable AhoCorasick ends_;
  mutable AhoCorasick inner_;
  // The needles: one for each pattern of starts_, then one for each of ends_,
  // then those of inner_'s pattern p: inner_needles_at_[p] up to [p + 1].
  mutable std::vector<Needle> needles_;
  mutable std::vector<std::uint32_t> inner_needles_at_;
  mutable std::size_t inner_needles_ = 0;
  mutable std::vector<std::uint32_t> alone_;
  mutable std::vector<Group> groups_;
  mutable std::vector<std::uint32_t> masks_of_;
  mutable std::vector<std::uint32_t> unfiled_;  // masks without a literal byte, maybe with kMatches
  // Masks without wildcards by the hash of their text (a mask whose hash only
  // collides is ruled out by trying it).
  mutable FlatMap<std::vector<std::uint32_t>> literal_;
  // The bytes that begin the runs between stars of masks with many of them.
  mutable std::string leads_;
  mutable std::vector<PruneBound> bounds_;  // one more than there are masks
  mutable std::vector<PruneTerm> bound_terms_;
};

// Searches one text at a time in a set. Making the first Matcher of a set
// works the set out: make the Matchers before the set is shared among
// threads. A Matcher follows the masks added to its set since it was made.
class alignas(64) MaskSet::Matcher {  // matchers of threads side by side share no cache line
 public:
  explicit Matcher(const MaskSet& set);

  // The best mask for `text`; none when no mask matches. The candidates are
  // judged in the order of adding once there are more than a few, and a
  // mask whose count bound cannot beat the best one so far is not tried:
  // behind the first match, most are passed over by their bound alone.
  std::optional<Best> BestMatch(std::string_view text);

  // Calls fn(index, count) for every mask that matches `text`, in the order
  // the masks were added. fn must not use this Matcher.
  template <typename Fn>
  void ForEachMatch(std::string_view text, Fn&& fn) {
    for (std::uint32_t entry : Candidates(text)) {
      const std::uint32_t i = entry & ~kMatches;
      const CompiledMask& mask = set_->masks_[i];
      if ((entry & kMatches) != 0 ? text.size() >= mask.fixed() : Tried(mask, text)) {
        fn(static_cast<std::size_t>(i), mask.Count(text));
      }
    }
  }

 private:
  // Fits the scratch to the set as it is now worked out.
  void Follow();
  // The masks that can match `text`, each maybe with kMatches, in the order
  // of adding when `in_order`; valid until the next call.
  std::span<const std::uint32_t> Candidates(std::string_view text, bool in_order = true);
  // Whether a candidate matches the text of the last Candidates call.
  bool Tried(const CompiledMask& mask, std::string_view text);
  // The candidates put in the order of adding, in place.
  std::span<const std::uint32_t> InOrderOfAdding(std::span<const std::uint32_t> candidates);
  // The count bound of mask i for the text whose places `places_` holds.
  MatchCount BoundOf(std::uint32_t i) const;

  const MaskSet* set_;
  std::uint64_t building_ = 0;        // the making of the set that the scratch fits
  std::vector<std::uint32_t> found_;  // the call in which a needle was last found
  std::vector<std::uint32_t> fired_;  // the needles found in this call
  std::vector<std::uint32_t> candidates_;
  std::vector<std::uint32_t> ids_;
  std::vector<AhoCorasick::Stop> stops_;
  std::uint32_t call_ = 0;
  // For masks with many runs between stars: the places of the bytes that
  // begin those runs, filled for a text when one of them is first tried.
  NextBytes next_bytes_;
  bool next_filled_ = false;
  // How often each byte stands in the text of BestMatch, and at kAnywhere
  // the places of its attempts that need no byte; all zero between calls.
  std::array<std::uint32_t, 257> places_{};
  // The candidates by mask index, a bit for each, and which of them settle
  // their match: for putting many candidates in order.
  std::vector<std::uint64_t> candidate_bits_;
  std::vector<std::uint64_t> settled_bits_;
};

}  // namespace vostel
