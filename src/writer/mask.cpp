#include "writer/mask.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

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

MatchCount CompiledMask::CountBound(std::string_view text,
                                    const std::array<std::uint32_t, 256>& bytes) const {
  MatchCount terms = 0;
  const MatchCount base = BoundParts([&](char lead, std::uint32_t per_attempt) {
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

}  // namespace vostel
