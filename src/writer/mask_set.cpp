#include "writer/mask_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace vostel {
namespace {

constexpr std::size_t kNeedleBytes = 16;

// A run of literal bytes of a mask, with where it must stand in a text.
struct Piece {
  std::uint32_t start;  // in the mask
  std::uint32_t length;
  bool in_first;  // in the first run: at `from_start` bytes after the start of the text
  bool in_last;   // in the last run: `from_end` bytes before the end of the text
  std::uint32_t from_start;
  std::uint32_t from_end;
  bool anchored() const { return in_first || in_last; }
};

// The pieces of a mask, the rarest first: the longer first, and of two of
// one length the one at a fixed distance from an end of the text, which
// fewer texts hold than one that may stand anywhere. An anchored piece is
// about as rare as a piece one byte longer that may stand anywhere; on a tie
// the anchored piece comes first, then the earlier one. Into `pieces`, which
// the masks of a set share.
void PiecesOf(const CompiledMask& mask, std::vector<Piece>& pieces) {
  std::string_view text = mask.text();
  const auto& runs = mask.runs();
  const auto size = static_cast<std::uint32_t>(text.size());
  pieces.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::uint32_t end = runs[r].start + runs[r].length;
    for (std::uint32_t at = runs[r].start; at < end;) {
      if (text[at] == '?') {
        ++at;
        continue;
      }
      std::uint32_t stop = at;
      while (stop < end && text[stop] != '?') ++stop;
      pieces.push_back(Piece{at, stop - at, r == 0, r + 1 == runs.size(), at, size - stop});
      at = stop;
    }
  }
  auto score = [](const Piece& p) { return 2 * p.length + (p.anchored() ? 2 : 0); };
  auto before = [&](const Piece& a, const Piece& b) {
    if (score(a) != score(b)) return score(a) > score(b);
    return a.anchored() && !b.anchored();
  };
  // The few pieces of a usual mask put in place one by one, without the
  // buffer of a stable sort.
  constexpr std::size_t kFewPieces = 16;
  if (pieces.size() > kFewPieces) {
    std::stable_sort(pieces.begin(), pieces.end(), before);
    return;
  }
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const Piece piece = pieces[k];
    std::size_t to = k;
    for (; to > 0 && before(piece, pieces[to - 1]); --to) pieces[to] = pieces[to - 1];
    pieces[to] = piece;
  }
}

// A hash of the whole text, eight bytes at a time (the last eight bytes of
// a longer text may overlap the ones before).
std::uint64_t TextHash(std::string_view s) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = s.size() * kMultiplier;
  auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    h ^= h >> 32;
  };
  if (s.size() < 8) {
    std::uint64_t word = 0;
    for (char c : s) word = word << 8 | static_cast<unsigned char>(c);
    mix(word);
    return h;
  }
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 < s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    mix(word);
  }
  std::memcpy(&word, s.data() + s.size() - 8, 8);
  mix(word);
  return h;
}

// Whether the mask has three or more runs between stars that are not empty:
// placing them all pays for looking the places up.
bool ManyInnerRuns(const CompiledMask& mask) { return mask.inner_runs() >= 3; }

// Works the index out from the masks, step by step: each mask filed under
// its needles (or by its whole text, or under none); the needles numbered and
// the automata built; the masks grouped under their needles; the bytes that
// begin many runs between stars; the count bounds.
class IndexBuilder {
 public:
  explicit IndexBuilder(const std::vector<CompiledMask>& masks) : masks_(masks) {}

  MaskIndex Build() && {
    filing_.reserve(masks_.size());
    for (std::uint32_t i = 0; i < masks_.size(); ++i) FileMask(i);
    GroupLiterals();
    NumberNeedles();
    MakeNeedles();
    MakeGroups();
    CollectLeads();
    MakeBounds();
    return std::move(index_);
  }

 private:
  using Check = MaskIndex::Check;
  static constexpr std::uint32_t kMatches = MaskIndex::kMatches;
  static constexpr std::uint32_t kNoNeedle = MaskIndex::kNoNeedle;

  // A needle by its automaton, pattern, check and distance; the needles are
  // numbered in that order once all are known. Kept in sorted vectors, not
  // in trees: a set of many masks is worked out without a node for each.
  enum Automaton : std::uint8_t { kStarts, kEnds, kInner };
  using NeedleKey = std::tuple<Automaton, std::uint32_t, Check, std::uint32_t>;
  struct Filing {
    std::uint32_t mask;
    std::uint32_t first;   // an index into `keys_`, then a needle
    std::uint32_t second;  // the same, or kNoNeedle
    std::uint32_t text_size;
    bool settled;  // the needles settle the match
  };

  // Files mask i: by its whole text, under no needle, or under one or two.
  void FileMask(std::uint32_t i) {
    const CompiledMask& mask = masks_[i];
    const auto& runs = mask.runs();
    bool between_stars_empty = true;
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
      if (runs[r].length > 0) between_stars_empty = false;
    }
    if (runs.size() == 1 && runs[0].literals == runs[0].length && runs[0].length > 0) {
      literals_.emplace_back(TextHash(mask.text()), i);
      return;
    }
    PiecesOf(mask, pieces_);
    if (pieces_.empty()) {
      // Without a star only the empty text can match; with one the size alone decides.
      index_.unfiled.push_back(runs.size() > 1 && between_stars_empty ? i | kMatches : i);
      return;
    }
    bool whole = true;
    Filing f{i, KeyOf(mask, pieces_[0], whole), kNoNeedle,
             runs.size() == 1 ? static_cast<std::uint32_t>(mask.text().size()) : 0, false};
    if (const std::optional<std::size_t> second = SecondPiece(pieces_)) {
      f.second = KeyOf(mask, pieces_[*second], whole);
    }
    f.settled = whole && pieces_.size() <= (f.second != kNoNeedle ? 2 : 1) && between_stars_empty;
    filing_.push_back(f);
  }

  // The masks without wildcards grouped by the hash of their text, each
  // group in the order of adding: the groups numbered and counted in one
  // pass, the masks put in place in a second, without a sort.
  void GroupLiterals() {
    std::vector<std::uint32_t>& at = index_.literal_at;
    for (auto& [key, mask] : literals_) {
      std::uint32_t group;
      if (const std::uint32_t* known = index_.literal.Find(key)) {
        group = *known;
      } else {
        group = static_cast<std::uint32_t>(at.size());
        index_.literal[key] = group;
        at.push_back(0);
      }
      ++at[group];
      key = group;  // the hash is not needed again
    }
    std::uint32_t total = 0;
    for (std::uint32_t& start : at) total += std::exchange(start, total);
    at.push_back(total);
    std::vector<std::uint32_t> next(at.begin(), at.end() - 1);
    index_.literal_masks.resize(literals_.size());
    for (const auto& [group, mask] : literals_) index_.literal_masks[next[group]++] = mask;
  }

  // The piece that a mask needs found besides its rarest one: the next
  // rarest, unless that is a single byte, which most texts hold somewhere.
  // A single byte at the very start or end of the text is another matter:
  // the walks in from there find it at one place, and it tells most texts
  // apart (*TALK*7 needs a last 7).
  static std::optional<std::size_t> SecondPiece(const std::vector<Piece>& pieces) {
    if (pieces.size() < 2) return std::nullopt;
    if (pieces[1].length > 1) return 1;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      if ((p.in_first && p.from_start == 0) || (p.in_last && p.from_end == 0)) return k;
    }
    return std::nullopt;
  }

  // The key of a piece's needle, its bytes added to their automaton. A
  // needle is at most kNeedleBytes of its piece, those nearest to the end of
  // the text it is tied to (the automata grow with the bytes of their
  // patterns); a shorter one does not settle a match: `whole` turns false.
  std::uint32_t KeyOf(const CompiledMask& mask, const Piece& p, bool& whole) {
    std::string_view bytes = mask.text().substr(p.start, p.length);
    const bool at_end = p.in_last && p.from_end == 0 && !(p.in_first && p.from_start == 0);
    if (bytes.size() > kNeedleBytes) {
      whole = false;
      const bool tied_to_end = at_end || (p.in_last && !p.in_first);
      bytes =
          tied_to_end ? bytes.substr(bytes.size() - kNeedleBytes) : bytes.substr(0, kNeedleBytes);
    }
    if (p.in_first && p.from_start == 0) {
      keys_.emplace_back(kStarts, index_.starts.Add(bytes), Check::kNone, 0);
    } else if (at_end) {
      reversed_.assign(bytes.rbegin(), bytes.rend());
      keys_.emplace_back(kEnds, index_.ends.Add(reversed_), Check::kNone, 0);
    } else if (p.in_first) {
      keys_.emplace_back(kInner, index_.inner.Add(bytes), Check::kFromStart, p.from_start);
    } else if (p.in_last) {
      keys_.emplace_back(kInner, index_.inner.Add(bytes), Check::kFromEnd, p.from_end);
    } else {
      keys_.emplace_back(kInner, index_.inner.Add(bytes), Check::kNone, 0);
    }
    return static_cast<std::uint32_t>(keys_.size() - 1);
  }

  // The needles in the order of their keys: every pattern of the walks is
  // one needle, those of the scan may be more. The keys are put in order
  // once, and each key made gets the number of its needle. Of a mask's two
  // needles, the one that fewer masks have is the one it is filed under:
  // the masks found by one needle are then checked for their other needle
  // in fewer groups.
  void NumberNeedles() {
    std::vector<std::uint32_t> by_key(keys_.size());
    for (std::uint32_t k = 0; k < by_key.size(); ++k) by_key[k] = k;
    std::sort(by_key.begin(), by_key.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
    std::vector<std::uint32_t> needle_of(keys_.size());
    for (std::uint32_t k : by_key) {
      if (sorted_.empty() || sorted_.back() != keys_[k]) sorted_.push_back(keys_[k]);
      needle_of[k] = static_cast<std::uint32_t>(sorted_.size() - 1);
    }
    std::vector<std::uint32_t> degree(sorted_.size(), 0);
    for (Filing& f : filing_) {
      f.first = needle_of[f.first];
      ++degree[f.first];
      if (f.second != kNoNeedle) {
        f.second = needle_of[f.second];
        ++degree[f.second];
      }
    }
    for (Filing& f : filing_) {
      if (f.second != kNoNeedle && degree[f.second] < degree[f.first]) std::swap(f.first, f.second);
    }
  }

  // The automata built, and a needle for each sorted key: the walks'
  // patterns in order, then the scan's.
  void MakeNeedles() {
    index_.starts.Build();
    index_.ends.Build();
    index_.inner.Build();
    auto& needles = index_.needles;
    auto& at = index_.inner_needles_at;
    needles.reserve(sorted_.size());
    at.assign(index_.inner.size() + 1, 0);
    for (const NeedleKey& key : sorted_) {
      const auto [automaton, pattern, check, distance] = key;
      const AhoCorasick& from = automaton == kStarts ? index_.starts
                                : automaton == kEnds ? index_.ends
                                                     : index_.inner;
      const auto length = static_cast<std::uint32_t>(from.pattern(pattern).size());
      needles.push_back(MaskIndex::Needle{check, false, length, distance});
      if (automaton == kInner) ++at[pattern + 1];
    }
    const auto walked = static_cast<std::uint32_t>(index_.starts.size() + index_.ends.size());
    index_.inner_needles = needles.size() - walked;
    at[0] = walked;
    for (std::size_t p = 0; p < index_.inner.size(); ++p) at[p + 1] += at[p];
  }

  // Groups by first needle, second needle and text size, each with its
  // masks in the order of adding; the masks of a needle alone apart.
  void MakeGroups() {
    std::sort(filing_.begin(), filing_.end(), [](const Filing& a, const Filing& b) {
      return std::tie(a.first, a.second, a.text_size, a.mask) <
             std::tie(b.first, b.second, b.text_size, b.mask);
    });
    index_.alone.reserve(filing_.size());
    index_.masks_of.reserve(filing_.size());
    for (std::size_t g = 0; g < filing_.size();) {
      const Filing& key = filing_[g];
      std::size_t end = g;
      while (end < filing_.size() && filing_[end].first == key.first &&
             filing_[end].second == key.second && filing_[end].text_size == key.text_size) {
        ++end;
      }
      MaskIndex::Needle& needle = index_.needles[key.first];
      const bool alone = key.second == kNoNeedle && key.text_size == 0;
      std::vector<std::uint32_t>& into = alone ? index_.alone : index_.masks_of;
      const auto from = static_cast<std::uint32_t>(into.size());
      for (std::size_t k = g; k < end; ++k) {
        into.push_back(filing_[k].settled ? filing_[k].mask | kMatches : filing_[k].mask);
      }
      const auto count = static_cast<std::uint32_t>(end - g);
      g = end;
      if (alone) {
        needle.alone_first = from;
        needle.alone_end = from + count;
        continue;
      }
      if (key.second != kNoNeedle) index_.needles[key.second].second = true;
      if (needle.groups_first == needle.groups_end) {
        needle.groups_first = static_cast<std::uint32_t>(index_.groups.size());
      }
      index_.groups.push_back(MaskIndex::Group{key.second, key.text_size, from, count});
      needle.groups_end = static_cast<std::uint32_t>(index_.groups.size());
    }
  }

  // The bytes that begin runs between stars in masks with three or more of
  // them (a run with a leading "?" is placed by comparing): their places are
  // looked up once per text for those masks.
  void CollectLeads() {
    for (const CompiledMask& mask : masks_) {
      if (!ManyInnerRuns(mask)) continue;
      const auto& runs = mask.runs();
      for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
        if (runs[r].length > 0 && mask.text()[runs[r].start] != '?') {
          index_.leads.push_back(mask.text()[runs[r].start]);
        }
      }
    }
  }

  void MakeBounds() {
    auto& bounds = index_.bounds;
    auto& terms = index_.bound_terms;
    bounds.reserve(masks_.size() + 1);
    for (const CompiledMask& mask : masks_) {
      const auto first = static_cast<std::uint32_t>(terms.size());
      const MatchCount base = mask.BoundParts([&](char lead, std::uint32_t per_attempt) {
        const std::uint16_t places =
            lead == '?' ? MaskIndex::kAnywhere : static_cast<unsigned char>(lead);
        terms.push_back(MaskIndex::PruneTerm{places, per_attempt});
      });
      const std::uint32_t kept =
          base < MaskIndex::kNoBound ? static_cast<std::uint32_t>(base) : MaskIndex::kNoBound;
      bounds.push_back(MaskIndex::PruneBound{kept, first});
    }
    bounds.push_back(MaskIndex::PruneBound{0, static_cast<std::uint32_t>(terms.size())});
  }

  const std::vector<CompiledMask>& masks_;
  MaskIndex index_;
  std::vector<NeedleKey> keys_;
  std::vector<NeedleKey> sorted_;
  std::vector<Filing> filing_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> literals_;  // hash (then group), mask
  std::vector<Piece> pieces_;
  std::string reversed_;
};

}  // namespace

MaskSet::MaskSet() : MaskSet(std::span<const std::string_view>()) {}

MaskSet::MaskSet(std::span<const std::string_view> masks) {
  masks_.reserve(masks.size());
  for (std::string_view mask : masks) masks_.emplace_back(mask);
  index_ = IndexBuilder(masks_).Build();
}

MaskSet::MaskSet(std::span<const std::string> masks) {
  masks_.reserve(masks.size());
  for (std::string_view mask : masks) masks_.emplace_back(mask);
  index_ = IndexBuilder(masks_).Build();
}

MaskSet::Matcher::Matcher(const MaskSet& set) : set_(&set), index_(&set.index_) {
  next_bytes_.SetBytes(index_->leads);
  found_.assign(index_->needles.size(), 0);
  fired_.resize(index_->needles.size());
  candidates_.resize(set.masks_.size());
  candidate_bits_.assign(set.masks_.size() / 64 + 1, 0);
  settled_bits_.assign(candidate_bits_.size(), 0);
  // Room for the texts of most tags, made here: a matcher is made on the
  // thread that shares the set out, and used on another.
  constexpr std::size_t kUsualText = 64;
  ids_.resize(kUsualText);
  stops_.resize(kUsualText);
}

bool MaskSet::Matcher::Tried(const CompiledMask& mask, std::string_view text) {
  if (next_bytes_.empty() || !ManyInnerRuns(mask)) return mask.CanMatch(text);
  if (!next_filled_) {
    next_bytes_.Fill(text);
    next_filled_ = true;
  }
  return mask.CanMatch(text, &next_bytes_);
}

MatchCount MaskSet::Matcher::BoundOf(std::uint32_t i) const {
  const MaskIndex::PruneBound* bounds = index_->bounds.data();
  if (bounds[i].base == MaskIndex::kNoBound) return std::numeric_limits<MatchCount>::max();
  // Places and what each adds are 32 bits wide, so a term's product never
  // overflows 64 unsigned bits: the sum saturates by comparing, without a
  // division for each term.
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<MatchCount>::max());
  std::uint64_t bound = bounds[i].base;
  const MaskIndex::PruneTerm* terms = index_->bound_terms.data();
  for (std::uint32_t k = bounds[i].terms; k < bounds[i + 1].terms; ++k) {
    const std::uint64_t term = std::uint64_t{places_[terms[k].places]} * terms[k].per_attempt;
    bound = term > kMost - bound ? kMost : bound + term;
  }
  return static_cast<MatchCount>(bound);
}

std::span<const std::uint32_t> MaskSet::Matcher::InOrderOfAdding(
    std::span<const std::uint32_t> candidates) {
  std::uint32_t* const first = candidates_.data();
  const std::size_t count = candidates.size();
  // A bit for each mask when the candidates are many against the masks (a
  // word of bits costs about what a candidate costs), else a sort.
  if (candidate_bits_.size() > 4 * count) {
    std::sort(first, first + count, [](std::uint32_t a, std::uint32_t b) {
      return (a & ~MaskIndex::kMatches) < (b & ~MaskIndex::kMatches);
    });
    return candidates;
  }
  for (std::uint32_t entry : candidates) {
    const std::uint32_t i = entry & ~MaskIndex::kMatches;
    candidate_bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    if ((entry & MaskIndex::kMatches) != 0) settled_bits_[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  std::uint32_t* at = first;
  for (std::size_t w = 0; w < candidate_bits_.size(); ++w) {
    for (std::uint64_t bits = candidate_bits_[w]; bits != 0; bits &= bits - 1) {
      const auto bit = static_cast<std::uint32_t>(std::countr_zero(bits));
      const auto i = static_cast<std::uint32_t>(w * 64) + bit;
      *at++ = (settled_bits_[w] >> bit & 1) != 0 ? i | MaskIndex::kMatches : i;
    }
    candidate_bits_[w] = 0;
    settled_bits_[w] = 0;
  }
  return std::span<const std::uint32_t>(first, at);
}

std::optional<MaskSet::Best> MaskSet::Matcher::BestMatch(std::string_view text) {
  std::span<const std::uint32_t> candidates = Candidates(text, false);
  // In the order of adding, the first match makes every later candidate
  // whose bound only reaches its count lose the tie; a few candidates are
  // judged in any order, the earlier mask winning on equal counts.
  constexpr std::size_t kFew = 8;
  if (candidates.size() > kFew) candidates = InOrderOfAdding(candidates);
  std::optional<Best> best;
  bool counted = false;  // places_ holds the text's bytes
  const MaskIndex::PruneBound* bounds = index_->bounds.data();
  for (const std::uint32_t entry : candidates) {
    const std::uint32_t i = entry & ~MaskIndex::kMatches;
    if (best) {
      // The bytes are counted once a bound needs them.
      if (!counted && bounds[i].terms != bounds[i + 1].terms) {
        for (char c : text) ++places_[static_cast<unsigned char>(c)];
        places_[MaskIndex::kAnywhere] = static_cast<std::uint32_t>(text.size() + 1);
        counted = true;
      }
      const MatchCount bound =
          bounds[i].terms == bounds[i + 1].terms && bounds[i].base != MaskIndex::kNoBound
              ? static_cast<MatchCount>(bounds[i].base)
              : BoundOf(i);
      if (bound < best->count || (bound == best->count && i > best->index)) continue;
    }
    const CompiledMask& mask = set_->masks_[i];
    if ((entry & MaskIndex::kMatches) != 0 ? text.size() < mask.fixed() : !Tried(mask, text))
      continue;
    const MatchCount count = mask.Count(text);
    if (!best || count > best->count || (count == best->count && i < best->index)) {
      best = Best{i, count};
    }
  }
  if (counted) {
    for (char c : text) places_[static_cast<unsigned char>(c)] = 0;
    places_[MaskIndex::kAnywhere] = 0;
  }
  return best;
}

namespace {

// What one search has gathered so far: the candidates up to `last`, and the
// needles found that have groups.
struct Gathered {
  const MaskIndex& index;
  std::uint32_t call;
  std::uint32_t* found;  // the call in which each needle was last found
  std::uint32_t* last;
  std::uint32_t* fired;
  std::size_t fired_count = 0;

  // A needle found: its masks alone are candidates at once, its groups wait
  // until the other needles are known.
  void Take(std::uint32_t n) {
    const MaskIndex::Needle& needle = index.needles[n];
    const std::uint32_t* const alone = index.alone.data();
    for (std::uint32_t m = needle.alone_first; m < needle.alone_end; ++m) *last++ = alone[m];
    if (needle.groups_first != needle.groups_end) fired[fired_count++] = n;
  }
};

// The pieces at the start, and those at the end, found by walking in from
// there: each at most once.
void TakeWalked(Gathered& g, std::string_view text, std::uint32_t* ids) {
  const MaskIndex& index = g.index;
  const MaskIndex::Needle* const needles = index.needles.data();
  const auto walked_from_start = static_cast<std::uint32_t>(index.starts.size());
  if (walked_from_start != 0) {
    const std::size_t count = index.starts.Prefixes(text, ids);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t n = ids[k];
      if (needles[n].second) g.found[n] = g.call;
      g.Take(n);
    }
  }
  if (index.ends.size() != 0) {
    const std::size_t count = index.ends.ReversedPrefixes(text, ids);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t n = walked_from_start + ids[k];
      if (needles[n].second) g.found[n] = g.call;
      g.Take(n);
    }
  }
}

// The others wherever the scan finds them, checked for their place, and
// taken once.
void TakeScanned(Gathered& g, std::string_view text, AhoCorasick::Stop* stops) {
  const MaskIndex& index = g.index;
  const AhoCorasick& inner = index.inner;
  if (inner.size() == 0) return;
  const MaskIndex::Needle* const needles = index.needles.data();
  const std::uint32_t* const needles_at = index.inner_needles_at.data();
  std::uint32_t* const found = g.found;
  const std::uint32_t call = g.call;
  const std::size_t size = text.size();
  const std::size_t stop_count = inner.Stops(text, stops);
  // Once every needle of the scan is found, the rest of the text has
  // nothing to add.
  std::size_t missing = index.inner_needles;
  for (std::size_t k = 0; k < stop_count && missing != 0; ++k) {
    const AhoCorasick::Stop& stop = stops[k];
    const std::size_t end = stop.end;
    for (std::uint32_t piece : inner.Patterns(stop)) {
      for (std::uint32_t n = needles_at[piece]; n < needles_at[piece + 1]; ++n) {
        const MaskIndex::Needle& needle = needles[n];
        if (needle.check == MaskIndex::Check::kFromStart) {
          if (end - needle.length != needle.distance) continue;
        } else if (needle.check == MaskIndex::Check::kFromEnd) {
          if (size - end != needle.distance) continue;
        }
        if (found[n] == call) continue;
        found[n] = call;
        --missing;
        g.Take(n);
      }
    }
  }
}

// The groups of the needles found whose other needle, or text size, was
// found too.
void TakeGroups(Gathered& g, std::size_t size) {
  const MaskIndex& index = g.index;
  const MaskIndex::Needle* const needles = index.needles.data();
  const MaskIndex::Group* const groups = index.groups.data();
  const std::uint32_t* const masks_of = index.masks_of.data();
  std::uint32_t* last = g.last;
  for (std::size_t k = 0; k < g.fired_count; ++k) {
    const MaskIndex::Needle& needle = needles[g.fired[k]];
    for (std::uint32_t n = needle.groups_first; n < needle.groups_end; ++n) {
      const MaskIndex::Group& group = groups[n];
      if (group.second != MaskIndex::kNoNeedle && g.found[group.second] != g.call) continue;
      if (group.text_size != 0 && size != group.text_size) continue;
      const std::uint32_t* masks = masks_of + group.first_mask;
      for (std::uint32_t m = 0; m < group.mask_count; ++m) *last++ = masks[m];
    }
  }
  g.last = last;
}

// The masks without wildcards of the same text, and those without a literal.
void TakeWholeAndUnfiled(Gathered& g, std::string_view text) {
  if (g.index.literal.size() != 0) {
    if (const std::uint32_t* group = g.index.literal.Find(TextHash(text))) {
      const std::uint32_t* masks = g.index.literal_masks.data();
      g.last = std::copy(masks + g.index.literal_at[*group], masks + g.index.literal_at[*group + 1],
                         g.last);
    }
  }
  g.last = std::copy(g.index.unfiled.begin(), g.index.unfiled.end(), g.last);
}

// Few candidates as a rule, mostly in order already (a catch-all mask
// without literals tends to come last): put in place one by one; many are
// sorted, so that no text costs the square of its candidates.
// With no candidate `first` may be null (a set without masks): nothing to do.
void PutInOrder(std::uint32_t* first, std::uint32_t* last) {
  constexpr std::ptrdiff_t kFewCandidates = 32;
  constexpr std::uint32_t kIndex = ~MaskIndex::kMatches;
  if (last - first > kFewCandidates) {
    std::sort(first, last,
              [](std::uint32_t a, std::uint32_t b) { return (a & kIndex) < (b & kIndex); });
  } else if (first != last) {
    for (std::uint32_t* at = first + 1; at != last; ++at) {
      const std::uint32_t entry = *at;
      std::uint32_t* to = at;
      for (; to != first && (to[-1] & kIndex) > (entry & kIndex); --to) *to = to[-1];
      *to = entry;
    }
  }
}

}  // namespace

std::span<const std::uint32_t> MaskSet::Matcher::Candidates(std::string_view text, bool in_order) {
  next_filled_ = false;
  if (++call_ == 0) {  // the calls wrapped: start clean
    std::fill(found_.begin(), found_.end(), 0);
    call_ = 1;
  }
  if (ids_.size() < text.size()) {
    ids_.resize(text.size());
    stops_.resize(text.size());
  }
  Gathered g{*index_, call_, found_.data(), candidates_.data(), fired_.data()};
  TakeWalked(g, text, ids_.data());
  TakeScanned(g, text, stops_.data());
  TakeGroups(g, text.size());
  TakeWholeAndUnfiled(g, text);
  if (in_order) PutInOrder(candidates_.data(), g.last);
  return std::span<const std::uint32_t>(candidates_.data(), g.last);
}

}  // namespace vostel
