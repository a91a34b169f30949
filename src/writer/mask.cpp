#include "writer/mask.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>

namespace vostel {
namespace {

// The first position from `at` on, before `end`, that holds `c`; `end` when
// there is none. Eight bytes are looked at in one step: the bytes that equal
// `c` become zero in word ^ pattern, and the lowest zero byte is found by the
// borrow it leaves.
std::size_t FindByte(const char* text, std::size_t at, std::size_t end, char c) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    for (; at + 8 <= end; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + at, 8);
      const std::uint64_t v = word ^ pattern;
      const std::uint64_t zero = (v - kOnes) & ~v & kHighs;
      if (zero != 0) return at + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
    }
  }
  while (at < end && text[at] != c) ++at;
  return at;
}

MatchCount SaturatingAdd(MatchCount a, MatchCount b) {
  return a > std::numeric_limits<MatchCount>::max() - b ? std::numeric_limits<MatchCount>::max()
                                                        : a + b;
}

// a * b for a >= 0, or the largest MatchCount when that is larger.
MatchCount SaturatingProduct(MatchCount a, std::uint32_t b) {
  if (b != 0 && a > std::numeric_limits<MatchCount>::max() / b) {
    return std::numeric_limits<MatchCount>::max();
  }
  return a * static_cast<MatchCount>(b);
}

struct Outcome {
  bool ok = false;
  MatchCount added = 0;
};

struct Slot {
  std::uint32_t stamp = 0;
  Outcome outcome;
};

// Scratch tables shared by the searches of one thread. An entry is valid when
// its stamp is the current search's.
struct Scratch {
  std::vector<Slot> after_star;  // the step that starts right behind a star at t
  std::vector<Slot> star_loop;   // the attempts of a star from t on
  std::vector<std::pair<std::size_t, MatchCount>> pending;
  std::uint32_t stamp = 0;
};

thread_local Scratch scratch;

using Run = CompiledMask::Run;

// What the attempts of the only star that makes any add to the count of a
// text that matches, the star standing before `run` and its attempts starting
// at `t`: what follows the run is the end of the mask (`to_end`), or a star
// that ends it. The run is tried at every place that holds its first byte (at
// every place when that is "?"), shortest first, and each attempt adds the
// literals that match before the first difference. The attempt that succeeds
// is the first at which the whole run matches; at the end of the mask that is
// the attempt that ends at the end of the text, known to match.
MatchCount OnlyStarCount(const char* mask, const CompiledMask::Run& run, bool to_end,
                         std::string_view text, std::size_t t) {
  const char* m = mask + run.start;
  const char* x = text.data();
  const std::size_t size = text.size();
  const std::size_t stop = to_end ? size - run.length : size;
  const char lead = run.length > 0 ? m[0] : '?';
  MatchCount added = 0;
  for (; t < stop; ++t) {
    if (lead != '?' && (t = FindByte(x, t, stop, lead)) == stop) break;
    const std::size_t n = std::min<std::size_t>(run.length, size - t);
    std::size_t i = 0;
    if (run.literals == run.length) {
      while (i < n && m[i] == x[t + i]) ++i;
      added += static_cast<MatchCount>(i);
    } else {
      for (; i < n; ++i) {
        if (m[i] == '?') continue;
        if (m[i] != x[t + i]) break;
        ++added;
      }
    }
    if (i == run.length && !to_end) return added;
  }
  return to_end ? added + static_cast<MatchCount>(run.literals) : added;
}

// The matching search for masks in which two or more stars make attempts,
// run by run: a step places a run at a text position, byte by byte, and then
// goes on with the star behind it. The attempts of a later star are reached
// again from the attempts of an earlier one; but the outcome of the step
// behind a star at a text position, and of a star's attempts from a text
// position on, never change during one search, so each is computed once: the
// attempts and their counts stay those of the plain recursive search,
// shortest run first.
class Search {
 public:
  Search(std::string_view mask, const std::vector<Run>& runs, std::string_view text)
      : mask_(mask.data()),
        runs_(runs.data()),
        last_(runs.size() - 1),
        text_(text),
        width_(text.size() + 1) {
    std::size_t need = last_ * width_;
    if (scratch.after_star.size() < need) {
      scratch.after_star.resize(need);
      scratch.star_loop.resize(need);
    }
    if (++scratch.stamp == 0) {  // the stamps wrapped: start clean
      for (Slot& s : scratch.after_star) s.stamp = 0;
      for (Slot& s : scratch.star_loop) s.stamp = 0;
      scratch.stamp = 1;
    }
    after_star_ = scratch.after_star.data();
    star_loop_ = scratch.star_loop.data();
    stamp_ = scratch.stamp;
  }

  // What follows run r when it ends at t: the end of the mask, which needs
  // the end of the text; a star that ends the mask, which takes the rest of
  // the text at once (its other attempts would compare no literal); or the
  // attempts of the star.
  Outcome AfterRun(std::size_t r, std::size_t t) {
    if (r == last_) return Outcome{t == text_.size(), 0};
    if (r + 1 == last_ && runs_[last_].length == 0) return Outcome{true, 0};
    return StarLoop(r + 1, t);
  }

 private:
  // Run r placed at t, and what follows it.
  Outcome Step(std::size_t r, std::size_t t) {
    const Run& run = runs_[r];
    const char* m = mask_ + run.start;
    const std::size_t n = std::min<std::size_t>(run.length, text_.size() - t);
    const char* x = text_.data() + t;
    std::size_t i = 0;
    MatchCount matched = 0;
    if (run.literals == run.length) {
      while (i < n && m[i] == x[i]) ++i;
      matched = static_cast<MatchCount>(i);
    } else {
      for (; i < n; ++i) {
        if (m[i] == '?') continue;
        if (m[i] != x[i]) break;
        ++matched;
      }
    }
    if (i < run.length) return Outcome{false, matched};
    Outcome rest = AfterRun(r, t + run.length);
    rest.added = SaturatingAdd(rest.added, matched);
    return rest;
  }

  // The attempts of the star before run r from `t` on: the run the star
  // takes is tried shortest first; when every attempt fails, the rest of the
  // mask is matched against the empty rest of the text.
  Outcome StarLoop(std::size_t r, std::size_t t) {
    const std::size_t row = (r - 1) * width_;
    std::size_t base = scratch.pending.size();
    Outcome tail;
    for (;;) {
      t = NextAttempt(r, t);
      Slot& known = star_loop_[row + t];
      if (known.stamp == stamp_) {
        tail = known.outcome;
        break;
      }
      Slot& step = after_star_[row + t];
      if (step.stamp != stamp_) Remember(step, Step(r, t));
      Outcome nested = step.outcome;
      if (nested.ok || t == text_.size()) {
        tail = nested;
        Remember(star_loop_[row + t], tail);
        break;
      }
      scratch.pending.emplace_back(t, nested.added);
      ++t;
    }
    while (scratch.pending.size() > base) {
      auto [at, added] = scratch.pending.back();
      scratch.pending.pop_back();
      tail.added = SaturatingAdd(tail.added, added);
      Remember(star_loop_[row + at], tail);
    }
    return tail;
  }

  // The first attempt from `t` on that can compare a literal: when run r
  // begins with a literal byte, an attempt at a text byte that differs fails
  // at once and adds nothing, so it is passed over.
  std::size_t NextAttempt(std::size_t r, std::size_t t) const {
    const Run& run = runs_[r];
    if (run.length == 0 || t >= text_.size()) return t;
    const char c = mask_[run.start];
    if (c == '?') return t;
    return FindByte(text_.data(), t, text_.size(), c);
  }

  void Remember(Slot& slot, Outcome outcome) const {
    slot.stamp = stamp_;
    slot.outcome = outcome;
  }

  const char* mask_;
  const Run* runs_;
  std::size_t last_;  // the last run; also the number of stars
  std::string_view text_;
  std::size_t width_;
  Slot* after_star_ = nullptr;
  Slot* star_loop_ = nullptr;
  std::uint32_t stamp_ = 0;
};

// Whether the run matches the text at `x` (the text holds it).
bool Fits(const char* mask, const Run& run, const char* x) {
  const char* m = mask + run.start;
  for (std::size_t i = 0; i < run.length; ++i) {
    if (m[i] != x[i] && m[i] != '?') return false;
  }
  return true;
}

}  // namespace

CompiledMask::CompiledMask(std::string_view mask) : mask_(mask) {
  for (std::size_t start = 0;;) {
    std::size_t star = mask_.find('*', start);
    std::size_t end = star == std::string::npos ? mask_.size() : star;
    Run run{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), 0};
    for (std::size_t i = start; i < end; ++i) {
      if (mask_[i] != '?') ++run.literals;
    }
    runs_.push_back(run);
    fixed_ += run.length;
    if (star == std::string::npos) break;
    start = star + 1;
  }
  for (std::size_t r = 1; r + 1 < runs_.size(); ++r) inner_runs_ += runs_[r].length > 0 ? 1 : 0;
  // A star that ends the mask takes the rest of the text at once.
  searching_ = runs_.size() - 1;
  if (searching_ > 0 && runs_.back().length == 0) --searching_;
}

void NextBytes::SetBytes(std::string_view bytes) {
  index_.fill(kNone);
  count_ = 0;
  for (char c : bytes) {
    std::uint8_t& k = index_[static_cast<unsigned char>(c)];
    if (k == kNone && count_ < kNone) k = static_cast<std::uint8_t>(count_++);
  }
  table_.clear();
}

void NextBytes::Fill(std::string_view text) {
  const std::size_t size = text.size();
  table_.resize((size + 1) * count_);
  std::uint32_t* row = table_.data() + size * count_;
  std::fill(row, row + count_, static_cast<std::uint32_t>(size));
  for (std::size_t at = size; at-- > 0;) {
    std::uint32_t* above = row;
    row -= count_;
    for (std::size_t k = 0; k < count_; ++k) row[k] = above[k];
    const std::uint8_t k = index_[static_cast<unsigned char>(text[at])];
    if (k != kNone) row[k] = static_cast<std::uint32_t>(at);
  }
}

bool CompiledMask::CanMatch(std::string_view text, const NextBytes* next) const {
  const std::size_t size = text.size();
  if (size < fixed_) return false;
  const char* mask = mask_.data();
  const char* x = text.data();
  const Run* runs = runs_.data();
  const std::size_t last = runs_.size() - 1;
  if (!Fits(mask, runs[0], x)) return false;
  if (last == 0) return size == fixed_;
  const std::size_t end = size - runs[last].length;
  if (!Fits(mask, runs[last], x + end)) return false;
  // The runs between stars, each at its leftmost place behind the one before:
  // if they do not fit that way, they fit no way.
  std::size_t at = runs[0].length;
  for (std::size_t k = 1; k < last; ++k) {
    const Run& run = runs[k];
    if (run.length == 0) continue;
    if (at + run.length > end) return false;
    const std::size_t last_place = end - run.length;
    const char lead = mask[run.start];
    if (lead == '?') {
      while (at <= last_place && !Fits(mask, run, x + at)) ++at;
    } else {
      // Places whose first byte differs are passed over without comparing
      // the run; at the others the rest of the run is compared.
      const Run rest{run.start + 1, run.length - 1, 0};
      const bool looked_up = next != nullptr && next->Has(lead);
      for (;; ++at) {
        at = looked_up ? next->Find(at, lead) : FindByte(x, at, last_place + 1, lead);
        if (at > last_place || Fits(mask, rest, x + at + 1)) break;
      }
    }
    if (at > last_place) return false;
    at += run.length;
  }
  return true;
}

MatchCount CompiledMask::Count(std::string_view text) const {
  // The first run stands at the start of the text, compared once in the only
  // attempt there is; the search goes on behind it, unless no star makes
  // attempts, or only one.
  const Run& first = runs_.front();
  const auto head = static_cast<MatchCount>(first.literals);
  if (searching_ == 0) return head;
  if (searching_ == 1) {
    return SaturatingAdd(
        OnlyStarCount(mask_.data(), runs_[1], runs_.size() == 2, text, first.length), head);
  }
  Outcome rest = Search(mask_, runs_, text).AfterRun(0, first.length);
  return SaturatingAdd(rest.added, head);
}

namespace {

// The parts of a mask's count bound: the fixed part, returned, and for each
// run whose attempts add to it, term(lead, per_attempt) with the run's first
// byte. The first run is compared once. Of a run between stars, the attempt
// that succeeds adds its literals, and each before it stops at a literal that
// differs (an attempt that runs out of text comes after every place where the
// run fits): one literal less at most. Every attempt of the last run may add
// all its literals, the whole run matching short of the end of the text.
template <typename Term>
MatchCount BoundParts(const CompiledMask& mask, Term&& term) {
  const auto& runs = mask.runs();
  auto base = static_cast<MatchCount>(runs.front().literals);
  const std::size_t last = runs.size() - 1;
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const Run& run = runs[r];
    if (run.literals == 0) continue;
    std::uint32_t per_attempt = run.literals;
    if (r < last) {
      --per_attempt;
      ++base;
    }
    if (per_attempt != 0) term(mask.text()[run.start], per_attempt);
  }
  return base;
}

}  // namespace

MatchCount CompiledMask::CountBound(std::string_view text,
                                    const std::array<std::uint32_t, 256>& bytes) const {
  MatchCount terms = 0;
  const MatchCount base = BoundParts(*this, [&](char lead, std::uint32_t per_attempt) {
    // With a "?" first, every place up to the end of the text is tried.
    const auto places = static_cast<MatchCount>(
        lead == '?' ? text.size() + 1 : bytes[static_cast<unsigned char>(lead)]);
    terms = SaturatingAdd(terms, SaturatingProduct(places, per_attempt));
  });
  return SaturatingAdd(base, terms);
}

bool CompiledMask::Match(std::string_view text, MatchCount* count) const {
  // Whether the text matches is known without the search, and the count of
  // a failed match has no meaning: only a match is searched, for its count.
  if (!CanMatch(text)) return false;
  if (count) *count = Count(text);
  return true;
}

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

}  // namespace

void MaskSet::Add(std::string_view mask) {
  masks_.emplace_back(mask);
  built_ = false;
}

void MaskSet::Build() const {
  starts_ = AhoCorasick();
  ends_ = AhoCorasick();
  inner_ = AhoCorasick();
  unfiled_.clear();
  literal_ = FlatMap<std::vector<std::uint32_t>>();
  // A needle by its automaton, pattern, check and distance; the needles are
  // numbered in that order once all are known. Kept in sorted vectors, not
  // in trees: a set of many masks is worked out without a node for each.
  enum Automaton : std::uint8_t { kStarts, kEnds, kInner };
  using NeedleKey = std::tuple<Automaton, std::uint32_t, Check, std::uint32_t>;
  struct Filing {
    std::uint32_t mask;
    std::uint32_t first;   // an index into `keys`, then a needle
    std::uint32_t second;  // the same, or kNoNeedle
    std::uint32_t text_size;
    bool settled;  // the needles settle the match
  };
  std::vector<NeedleKey> keys;
  std::vector<Filing> filing;
  std::vector<Piece> pieces;
  std::string reversed;
  filing.reserve(masks_.size());
  for (std::uint32_t i = 0; i < masks_.size(); ++i) {
    const CompiledMask& mask = masks_[i];
    const auto& runs = mask.runs();
    bool between_stars_empty = true;
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
      if (runs[r].length > 0) between_stars_empty = false;
    }
    if (runs.size() == 1 && runs[0].literals == runs[0].length && runs[0].length > 0) {
      literal_[TextHash(mask.text())].push_back(i);
      continue;
    }
    PiecesOf(mask, pieces);
    if (pieces.empty()) {
      // Without a star only the empty text can match; with one the size alone decides.
      unfiled_.push_back(runs.size() > 1 && between_stars_empty ? i | kMatches : i);
      continue;
    }
    // A needle is at most kNeedleBytes of its piece, those nearest to the
    // end of the text it is tied to (the automata grow with the bytes of
    // their patterns); a shorter one does not settle a match.
    bool whole = true;
    auto needle = [&](const Piece& p) {
      std::string_view bytes = mask.text().substr(p.start, p.length);
      const bool at_end = p.in_last && p.from_end == 0 && !(p.in_first && p.from_start == 0);
      if (bytes.size() > kNeedleBytes) {
        whole = false;
        const bool tied_to_end = at_end || (p.in_last && !p.in_first);
        bytes =
            tied_to_end ? bytes.substr(bytes.size() - kNeedleBytes) : bytes.substr(0, kNeedleBytes);
      }
      if (p.in_first && p.from_start == 0) {
        keys.emplace_back(kStarts, starts_.Add(bytes), Check::kNone, 0);
      } else if (at_end) {
        reversed.assign(bytes.rbegin(), bytes.rend());
        keys.emplace_back(kEnds, ends_.Add(reversed), Check::kNone, 0);
      } else if (p.in_first) {
        keys.emplace_back(kInner, inner_.Add(bytes), Check::kFromStart, p.from_start);
      } else if (p.in_last) {
        keys.emplace_back(kInner, inner_.Add(bytes), Check::kFromEnd, p.from_end);
      } else {
        keys.emplace_back(kInner, inner_.Add(bytes), Check::kNone, 0);
      }
      return static_cast<std::uint32_t>(keys.size() - 1);
    };
    // A second piece of a single byte would be found in most texts, at
    // every place it stands: it is left to the matcher.
    Filing f{i, needle(pieces[0]), kNoNeedle,
             runs.size() == 1 ? static_cast<std::uint32_t>(mask.text().size()) : 0, false};
    if (pieces.size() > 1 && pieces[1].length > 1) f.second = needle(pieces[1]);
    f.settled = whole && pieces.size() <= (f.second != kNoNeedle ? 2 : 1) && between_stars_empty;
    filing.push_back(f);
  }
  // The needles in the order of their keys: every pattern of the walks is
  // one needle, those of the scan may be more. The keys are put in order
  // once, and each key made gets the number of its needle.
  std::vector<std::uint32_t> by_key(keys.size());
  for (std::uint32_t k = 0; k < by_key.size(); ++k) by_key[k] = k;
  std::sort(by_key.begin(), by_key.end(),
            [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<NeedleKey> sorted;
  std::vector<std::uint32_t> needle_of(keys.size());
  for (std::uint32_t k : by_key) {
    if (sorted.empty() || sorted.back() != keys[k]) sorted.push_back(keys[k]);
    needle_of[k] = static_cast<std::uint32_t>(sorted.size() - 1);
  }
  std::vector<std::uint32_t> degree(sorted.size(), 0);
  for (Filing& f : filing) {
    f.first = needle_of[f.first];
    ++degree[f.first];
    if (f.second != kNoNeedle) {
      f.second = needle_of[f.second];
      ++degree[f.second];
    }
  }
  // Of a mask's two needles, the one that fewer masks have is the one it is
  // filed under: the masks found by one needle are then checked for their
  // other needle in fewer groups.
  for (Filing& f : filing) {
    if (f.second != kNoNeedle && degree[f.second] < degree[f.first]) std::swap(f.first, f.second);
  }
  starts_.Build();
  ends_.Build();
  inner_.Build();

  needles_.clear();
  needles_.reserve(sorted.size());
  inner_needles_at_.assign(inner_.size() + 1, 0);
  for (const NeedleKey& key : sorted) {  // the walks' patterns in order, then the scan's
    const auto [automaton, pattern, check, distance] = key;
    const AhoCorasick& from = automaton == kStarts ? starts_ : automaton == kEnds ? ends_ : inner_;
    const auto length = static_cast<std::uint32_t>(from.pattern(pattern).size());
    needles_.push_back(Needle{check, false, length, distance});
    if (automaton == kInner) ++inner_needles_at_[pattern + 1];
  }
  const auto walked = static_cast<std::uint32_t>(starts_.size() + ends_.size());
  inner_needles_ = needles_.size() - walked;
  inner_needles_at_[0] = walked;
  for (std::size_t p = 0; p < inner_.size(); ++p) inner_needles_at_[p + 1] += inner_needles_at_[p];

  // Groups by first needle, second needle and text size, each with its
  // masks in the order of adding.
  std::sort(filing.begin(), filing.end(), [](const Filing& a, const Filing& b) {
    return std::tie(a.first, a.second, a.text_size, a.mask) <
           std::tie(b.first, b.second, b.text_size, b.mask);
  });
  groups_.clear();
  masks_of_.clear();
  alone_.clear();
  alone_.reserve(filing.size());
  masks_of_.reserve(filing.size());
  for (std::size_t g = 0; g < filing.size();) {  // by first needle
    const Filing& key = filing[g];
    std::size_t end = g;
    while (end < filing.size() && filing[end].first == key.first &&
           filing[end].second == key.second && filing[end].text_size == key.text_size) {
      ++end;
    }
    Needle& needle = needles_[key.first];
    std::vector<std::uint32_t>& into =
        key.second == kNoNeedle && key.text_size == 0 ? alone_ : masks_of_;
    const auto from = static_cast<std::uint32_t>(into.size());
    for (std::size_t k = g; k < end; ++k) {
      into.push_back(filing[k].settled ? filing[k].mask | kMatches : filing[k].mask);
    }
    const auto count = static_cast<std::uint32_t>(end - g);
    g = end;
    if (&into == &alone_) {
      needle.alone_first = from;
      needle.alone_end = from + count;
      continue;
    }
    if (key.second != kNoNeedle) needles_[key.second].second = true;
    if (needle.groups_first == needle.groups_end) {
      needle.groups_first = static_cast<std::uint32_t>(groups_.size());
    }
    groups_.push_back(Group{key.second, key.text_size, from, count});
    needle.groups_end = static_cast<std::uint32_t>(groups_.size());
  }

  // The bytes that begin runs between stars in masks with three or more of
  // them (a run with a leading "?" is placed by comparing): their places are
  // looked up once per text for those masks.
  std::string leads;
  for (const CompiledMask& mask : masks_) {
    if (!ManyInnerRuns(mask)) continue;
    const auto& runs = mask.runs();
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
      if (runs[r].length > 0 && mask.text()[runs[r].start] != '?') {
        leads.push_back(mask.text()[runs[r].start]);
      }
    }
  }
  leads_ = std::move(leads);

  bounds_.clear();
  bound_terms_.clear();
  bounds_.reserve(masks_.size() + 1);
  for (const CompiledMask& mask : masks_) {
    const auto terms = static_cast<std::uint32_t>(bound_terms_.size());
    const MatchCount base = BoundParts(mask, [&](char lead, std::uint32_t per_attempt) {
      const std::uint16_t places = lead == '?' ? kAnywhere : static_cast<unsigned char>(lead);
      bound_terms_.push_back(PruneTerm{places, per_attempt});
    });
    bounds_.push_back(
        PruneBound{base < kNoBound ? static_cast<std::uint32_t>(base) : kNoBound, terms});
  }
  bounds_.push_back(PruneBound{0, static_cast<std::uint32_t>(bound_terms_.size())});
  ++building_;
  built_ = true;
}

MaskSet::Matcher::Matcher(const MaskSet& set) : set_(&set) { Follow(); }

void MaskSet::Matcher::Follow() {
  if (!set_->built_) set_->Build();
  if (building_ == set_->building_) return;
  building_ = set_->building_;
  next_bytes_.SetBytes(set_->leads_);
  next_filled_ = false;
  found_.assign(set_->needles_.size(), 0);
  fired_.resize(set_->needles_.size());
  candidates_.resize(set_->masks_.size());
  candidate_bits_.assign(set_->masks_.size() / 64 + 1, 0);
  settled_bits_.assign(candidate_bits_.size(), 0);
  // Room for the texts of most tags, made here: a matcher is made on the
  // thread that shares the set out, and used on another.
  constexpr std::size_t kUsualText = 64;
  if (ids_.size() < kUsualText) {
    ids_.resize(kUsualText);
    stops_.resize(kUsualText);
  }
  call_ = 0;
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
  const PruneBound* bounds = set_->bounds_.data();
  if (bounds[i].base == kNoBound) return std::numeric_limits<MatchCount>::max();
  MatchCount bound = bounds[i].base;
  const PruneTerm* terms = set_->bound_terms_.data();
  for (std::uint32_t k = bounds[i].terms; k < bounds[i + 1].terms; ++k) {
    bound = SaturatingAdd(bound, SaturatingProduct(places_[terms[k].places], terms[k].per_attempt));
  }
  return bound;
}

std::span<const std::uint32_t> MaskSet::Matcher::InOrderOfAdding(
    std::span<const std::uint32_t> candidates) {
  std::uint32_t* const first = candidates_.data();
  const std::size_t count = candidates.size();
  // A bit for each mask when the candidates are many against the masks (a
  // word of bits costs about what a candidate costs), else a sort.
  if (candidate_bits_.size() > 4 * count) {
    std::sort(first, first + count,
              [](std::uint32_t a, std::uint32_t b) { return (a & ~kMatches) < (b & ~kMatches); });
    return candidates;
  }
  for (std::uint32_t entry : candidates) {
    const std::uint32_t i = entry & ~kMatches;
    candidate_bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    if ((entry & kMatches) != 0) settled_bits_[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  std::uint32_t* at = first;
  for (std::size_t w = 0; w < candidate_bits_.size(); ++w) {
    for (std::uint64_t bits = candidate_bits_[w]; bits != 0; bits &= bits - 1) {
      const auto bit = static_cast<std::uint32_t>(std::countr_zero(bits));
      const auto i = static_cast<std::uint32_t>(w * 64) + bit;
      *at++ = (settled_bits_[w] >> bit & 1) != 0 ? i | kMatches : i;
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
  const PruneBound* bounds = set_->bounds_.data();
  for (const std::uint32_t entry : candidates) {
    const std::uint32_t i = entry & ~kMatches;
    if (best) {
      // The bytes are counted once a bound needs them.
      if (!counted && bounds[i].terms != bounds[i + 1].terms) {
        for (char c : text) ++places_[static_cast<unsigned char>(c)];
        places_[kAnywhere] = static_cast<std::uint32_t>(text.size() + 1);
        counted = true;
      }
      const MatchCount bound = bounds[i].terms == bounds[i + 1].terms && bounds[i].base != kNoBound
                                   ? static_cast<MatchCount>(bounds[i].base)
                                   : BoundOf(i);
      if (bound < best->count || (bound == best->count && i > best->index)) continue;
    }
    const CompiledMask& mask = set_->masks_[i];
    if ((entry & kMatches) != 0 ? text.size() < mask.fixed() : !Tried(mask, text)) continue;
    const MatchCount count = mask.Count(text);
    if (!best || count > best->count || (count == best->count && i < best->index)) {
      best = Best{i, count};
    }
  }
  if (counted) {
    for (char c : text) places_[static_cast<unsigned char>(c)] = 0;
    places_[kAnywhere] = 0;
  }
  return best;
}

std::span<const std::uint32_t> MaskSet::Matcher::Candidates(std::string_view text, bool in_order) {
  Follow();
  const MaskSet& set = *set_;
  const AhoCorasick& starts = set.starts_;
  const AhoCorasick& ends = set.ends_;
  const AhoCorasick& inner = set.inner_;
  next_filled_ = false;
  if (++call_ == 0) {  // the calls wrapped: start clean
    std::fill(found_.begin(), found_.end(), 0);
    call_ = 1;
  }
  const std::uint32_t call = call_;
  const std::size_t size = text.size();
  const Needle* const needles = set.needles_.data();
  const std::uint32_t* const alone = set.alone_.data();
  std::uint32_t* const found = found_.data();

  // The masks filed under a needle alone are candidates as soon as it is
  // found; of the others, the needle is kept until all are found.
  std::uint32_t* const first = candidates_.data();
  std::uint32_t* last = first;
  std::uint32_t* const fired = fired_.data();
  std::size_t fired_count = 0;
  auto take = [&](std::uint32_t n, const Needle& needle) {
    for (std::uint32_t m = needle.alone_first; m < needle.alone_end; ++m) *last++ = alone[m];
    if (needle.groups_first != needle.groups_end) fired[fired_count++] = n;
  };
  if (ids_.size() < size) {
    ids_.resize(size);
    stops_.resize(size);
  }
  // The pieces at the start, and those at the end, found by walking in from
  // there: each at most once.
  const auto walked_from_start = static_cast<std::uint32_t>(starts.size());
  if (walked_from_start != 0) {
    const std::size_t count = starts.Prefixes(text, ids_.data());
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t n = ids_[k];
      if (needles[n].second) found[n] = call;
      take(n, needles[n]);
    }
  }
  if (ends.size() != 0) {
    const std::size_t count = ends.ReversedPrefixes(text, ids_.data());
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t n = walked_from_start + ids_[k];
      if (needles[n].second) found[n] = call;
      take(n, needles[n]);
    }
  }
  // The others wherever the scan finds them, checked for their place, and
  // taken once.
  if (inner.size() != 0) {
    const std::uint32_t* const needles_at = set.inner_needles_at_.data();
    const std::size_t stop_count = inner.Stops(text, stops_.data());
    // Once every needle of the scan is found, the rest of the text has
    // nothing to add.
    std::size_t missing = set.inner_needles_;
    for (std::size_t k = 0; k < stop_count && missing != 0; ++k) {
      const AhoCorasick::Stop& stop = stops_[k];
      const std::size_t end = stop.end;
      for (std::uint32_t piece : inner.Patterns(stop)) {
        for (std::uint32_t n = needles_at[piece]; n < needles_at[piece + 1]; ++n) {
          const Needle& needle = needles[n];
          if (needle.check == Check::kFromStart) {
            if (end - needle.length != needle.distance) continue;
          } else if (needle.check == Check::kFromEnd) {
            if (size - end != needle.distance) continue;
          }
          if (found[n] == call) continue;
          found[n] = call;
          --missing;
          take(n, needle);
        }
      }
    }
  }

  const Group* const groups = set.groups_.data();
  const std::uint32_t* const masks_of = set.masks_of_.data();
  for (std::size_t k = 0; k < fired_count; ++k) {
    const Needle& needle = needles[fired[k]];
    for (std::uint32_t g = needle.groups_first; g < needle.groups_end; ++g) {
      const Group& group = groups[g];
      if (group.second != kNoNeedle && found[group.second] != call) continue;
      if (group.text_size != 0 && size != group.text_size) continue;
      const std::uint32_t* masks = masks_of + group.first_mask;
      for (std::uint32_t m = 0; m < group.mask_count; ++m) *last++ = masks[m];
    }
  }
  if (set.literal_.size() != 0) {
    if (const std::vector<std::uint32_t>* same = set.literal_.Find(TextHash(text))) {
      last = std::copy(same->begin(), same->end(), last);
    }
  }
  last = std::copy(set.unfiled_.begin(), set.unfiled_.end(), last);
  // Few candidates as a rule, mostly in order already (a catch-all mask
  // without literals tends to come last): put in place one by one; many are
  // sorted, so that no text costs the square of its candidates.
  // With no candidate `first` may be null (a set without masks): nothing to do.
  constexpr std::ptrdiff_t kFewCandidates = 32;
  if (in_order && last - first > kFewCandidates) {
    std::sort(first, last,
              [](std::uint32_t a, std::uint32_t b) { return (a & ~kMatches) < (b & ~kMatches); });
  } else if (in_order && first != last) {
    for (std::uint32_t* at = first + 1; at != last; ++at) {
      const std::uint32_t entry = *at;
      std::uint32_t* to = at;
      for (; to != first && (to[-1] & ~kMatches) > (entry & ~kMatches); --to) *to = to[-1];
      *to = entry;
    }
  }
  return std::span<const std::uint32_t>(first, last);
}

}  // namespace vostel
