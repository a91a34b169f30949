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

using Run = CompiledMask::Run;

// The attempts of the star before `run`, from `t` on, in a text that
// matches: what they add to the count. The run is tried at every place that
// holds its first byte (at every place when that is "?"), shortest first, and
// each attempt adds the literals that match before the first difference.
// Behind a star, whatever follows matches from a place whenever it matches
// from a later one; so when the run is followed by another star (not
// `to_end`), the attempt that succeeds is the first at which the whole run
// matches, and `t` moves behind it. At the end of the mask it is the attempt
// that ends at the end of the text, known to match.
MatchCount StarAttempts(const char* mask, const Run& run, bool to_end, std::string_view text,
                        std::size_t& t) {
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
    if (i == run.length && !to_end) {
      t += run.length;
      return added;
    }
  }
  t = size;
  return to_end ? added + static_cast<MatchCount>(run.literals) : added;
}

// Whether the run matches the text at `x` (the text holds it).
bool Fits(const char* mask, const Run& run, const char* x) {
  const char* m = mask + run.start;
  for (std::size_t i = 0; i < run.length; ++i) {
    if (m[i] != x[i] && m[i] != '?') return false;
  }
  return true;
}

}  // namespace

void CompiledMask::Runs::push_back(const Run& run) {
  if (count_ < kInPlace) {
    in_place_[count_] = run;
  } else {
    if (count_ == kInPlace) more_.assign(in_place_.begin(), in_place_.end());
    more_.push_back(run);
  }
  ++count_;
  Point();
}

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
  const std::span<const Run> runs = this->runs();
  for (std::size_t r = 1; r + 1 < runs.size(); ++r) inner_runs_ += runs[r].length > 0 ? 1 : 0;
  // A star that ends the mask takes the rest of the text at once.
  only_head_ = runs.size() == 1 || (runs.size() == 2 && runs[1].length == 0);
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
  // attempt there is; behind it each star makes its attempts, one star after
  // the other: each star's run stands at the first place where it fits. A
  // star that ends the mask takes the rest of the text at once. Every
  // attempt adds at most its run's bytes, so the count stays below the
  // mask's size times the text's, far from overflowing.
  const Run* runs = runs_.data();
  const std::size_t last = runs_.size() - 1;
  auto count = static_cast<MatchCount>(runs[0].literals);
  if (only_head_) return count;
  std::size_t t = runs[0].length;
  for (std::size_t r = 1; r < last; ++r)
    count += StarAttempts(mask_.data(), runs[r], false, text, t);
  if (runs[last].length != 0) count += StarAttempts(mask_.data(), runs[last], true, text, t);
  return count;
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
