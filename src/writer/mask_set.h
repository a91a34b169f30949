// A set of wildcard masks matched against a text all at once: an index of
// the masks' literal pieces, worked out once when the set is made, names the
// few masks that can match a text, and a Matcher tries only those.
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
#include "writer/mask.h"

namespace vostel {

// What is worked out once from the masks of a set, and only read after.
// Of each mask the literal pieces (the runs of literal bytes) are known
// together with where they must stand: at the start or the end of the text,
// at a fixed distance from one of them, or anywhere between stars. The
// pieces at the start are found by walking the automaton of such pieces in
// from the start of the text, those at the end by walking in from its end,
// and the others by one scan of the text; a mask is tried only when its two
// rarest pieces (or the one it has) were found where they must stand, and a
// mask whose pieces all were, with no run between its stars, matches without
// being tried. A mask without wildcards is looked up by the whole text
// instead: as a piece it would stand for a path of its own in the automaton.
// Masks without a literal byte are tried on every text.
struct MaskIndex {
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
    // The masks filed under it alone, alone[alone_first] up to
    // alone[alone_end], in the order of adding, each maybe with kMatches;
    // and its groups, groups[groups_first] up to groups[groups_end].
    std::uint32_t alone_first = 0;
    std::uint32_t alone_end = 0;
    std::uint32_t groups_first = 0;
    std::uint32_t groups_end = 0;
  };
  // The masks filed under one needle that also need another needle found,
  // or a text of one size: masks_of[first_mask] up to
  // masks_of[first_mask + mask_count], in the order of adding, each maybe
  // with kMatches.
  struct Group {
    std::uint32_t second;     // a needle, or kNoNeedle
    std::uint32_t text_size;  // for masks without a star: the size of every text they match; else 0
    std::uint32_t first_mask;
    std::uint32_t mask_count;
  };

  // Each mask's count bound, laid out so that the candidates of a text are
  // judged without reaching their masks: a fixed part, and the terms
  // bound_terms[terms] up to the next mask's `terms`, each counting the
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

  // The pieces at the start of the text, those at its end (reversed), found
  // by walking in from there, and the others, found by scanning.
  AhoCorasick starts;
  AhoCorasick ends;
  AhoCorasick inner;
  // The needles: one for each pattern of `starts`, then one for each of
  // `ends`, then those of inner's pattern p: inner_needles_at[p] up to
  // [p + 1].
  std::vector<Needle> needles;
  std::vector<std::uint32_t> inner_needles_at;
  std::size_t inner_needles = 0;
  std::vector<std::uint32_t> alone;
  std::vector<Group> groups;
  std::vector<std::uint32_t> masks_of;
  std::vector<std::uint32_t> unfiled;  // masks without a literal byte, maybe with kMatches
  // Masks without wildcards by the hash of their text (a mask whose hash only
  // collides is ruled out by trying it): the masks of hash h are
  // literal_masks[literal_at[g]] up to literal_masks[literal_at[g + 1]], in
  // the order of adding, for the group g = literal[h]. A setup of many
  // exception blocks has a mask of a tag for each: no list of its own each.
  FlatMap<std::uint32_t> literal;
  std::vector<std::uint32_t> literal_at;
  std::vector<std::uint32_t> literal_masks;
  // The bytes that begin the runs between stars of masks with many of them.
  std::string leads;
  std::vector<PruneBound> bounds;  // one more than there are masks
  std::vector<PruneTerm> bound_terms;
};

// Masks kept in order and matched against a text all at once. The set is
// made whole and then only read, so that several threads can search one set
// at once, each with a Matcher of its own (the scratch of one search).
class MaskSet {
 public:
  class Matcher;

  MaskSet();
  explicit MaskSet(std::span<const std::string_view> masks);
  explicit MaskSet(std::span<const std::string> masks);

  std::size_t size() const { return masks_.size(); }
  const CompiledMask& operator[](std::size_t i) const { return masks_[i]; }

  // The first mask, in the order of adding, of those that match a text with
  // the highest count, and that count.
  struct Best {
    std::size_t index;
    MatchCount count;
  };

 private:
  std::vector<CompiledMask> masks_;
  MaskIndex index_;
};

// Searches one text at a time in a set.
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
      const std::uint32_t i = entry & ~MaskIndex::kMatches;
      const CompiledMask& mask = set_->masks_[i];
      if ((entry & MaskIndex::kMatches) != 0 ? text.size() >= mask.fixed() : Tried(mask, text)) {
        fn(static_cast<std::size_t>(i), mask.Count(text));
      }
    }
  }

 private:
  // The masks that can match `text`, each maybe with kMatches, in the order
  // of adding when `in_order`; valid until the next call. Gathered in steps:
  // the needles found by the walks and by the scan, the groups whose other
  // needle was found too, the masks of the whole text and those without a
  // literal.
  std::span<const std::uint32_t> Candidates(std::string_view text, bool in_order = true);
  // Whether a candidate matches the text of the last Candidates call.
  bool Tried(const CompiledMask& mask, std::string_view text);
  // The candidates put in the order of adding, in place, for many of them.
  std::span<const std::uint32_t> InOrderOfAdding(std::span<const std::uint32_t> candidates);
  // The count bound of mask i for the text whose places `places_` holds.
  MatchCount BoundOf(std::uint32_t i) const;

  const MaskSet* set_;
  const MaskIndex* index_;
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
