// One wildcard mask: "*" matches any run of bytes (shortest first), "?" one
// byte, every other byte itself. The literal count adds 1 for every literal
// byte that matched during the whole search, in abandoned attempts too, and
// ranks masks by how specific they are; the count bound caps it cheaply.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostel {

using MatchCount = std::int64_t;

// Counts add and multiply up to the largest MatchCount instead of overflowing.
inline MatchCount SaturatingAdd(MatchCount a, MatchCount b) {
  return a > std::numeric_limits<MatchCount>::max() - b ? std::numeric_limits<MatchCount>::max()
                                                        : a + b;
}

// a * b for a >= 0, or the largest MatchCount when that is larger.
inline MatchCount SaturatingProduct(MatchCount a, std::uint32_t b) {
  if (b != 0 && a > std::numeric_limits<MatchCount>::max() / b) {
    return std::numeric_limits<MatchCount>::max();
  }
  return a * static_cast<MatchCount>(b);
}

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
  // The literal count of a `text` that matches: what the search, shortest
  // run first for every star, adds up, found in one pass.
  MatchCount Count(std::string_view text) const;
  // A bound that the count of a matching `text` cannot exceed, found without
  // the search from how often each byte stands in it (`bytes`, by byte
  // value). In a text that matches, whatever follows a star matches from a
  // place whenever it matches from a later one; so of a star's attempts the
  // first that places its run whole is the one that succeeds (save at the
  // last run, which must end the text), and a run is tried only where its
  // first byte stands (anywhere when that is "?").
  MatchCount CountBound(std::string_view text, const std::array<std::uint32_t, 256>& bytes) const;
  // The parts of the count bound: the fixed part, returned, and for each run
  // whose attempts add to it, term(lead, per_attempt) with the run's first
  // byte: the bound adds per_attempt for every place of that byte (every
  // place up to the end of the text when it is "?").
  template <typename Term>
  MatchCount BoundParts(Term&& term) const;

  // The bytes between two stars, or between a star and an end of the mask.
  struct Run {
    std::uint32_t start;     // in the mask
    std::uint32_t length;    // "?" included
    std::uint32_t literals;  // bytes that are no "?"
  };
  std::string_view text() const { return mask_; }
  // The runs in mask order, one more than there are stars: the first stands
  // at the start of every matching text, the last at its end.
  std::span<const Run> runs() const { return {runs_.data(), runs_.size()}; }
  // The bytes that are no star: the size of the shortest text that matches.
  std::size_t fixed() const { return fixed_; }
  // The runs between stars that are not empty.
  std::size_t inner_runs() const { return inner_runs_; }

 private:
  std::string mask_;
  std::size_t fixed_ = 0;
  std::size_t inner_runs_ = 0;
  bool only_head_ = true;  // no star makes attempts: the count is the first run's literals
  // The runs of a mask with one star at most are kept in place (no list of
  // their own: a setup may hold a mask for every tag), the others in a
  // vector; `data` points at whichever holds them, set again on every copy
  // and move.
  class Runs {
   public:
    Runs() = default;
    Runs(const Runs& other) : count_(other.count_), in_place_(other.in_place_), more_(other.more_) {
      Point();
    }
    Runs(Runs&& other) noexcept
        : count_(other.count_), in_place_(other.in_place_), more_(std::move(other.more_)) {
      Point();
    }
    Runs& operator=(const Runs& other) {
      if (this != &other) *this = Runs(other);
      return *this;
    }
    Runs& operator=(Runs&& other) noexcept {
      count_ = other.count_;
      in_place_ = other.in_place_;
      more_ = std::move(other.more_);
      Point();
      return *this;
    }
    void push_back(const Run& run);
    const Run* data() const { return data_; }
    std::size_t size() const { return count_; }

   private:
    static constexpr std::size_t kInPlace = 2;
    void Point() { data_ = count_ <= kInPlace ? in_place_.data() : more_.data(); }
    std::uint32_t count_ = 0;
    std::array<Run, kInPlace> in_place_{};
    std::vector<Run> more_;
    const Run* data_ = in_place_.data();
  };
  Runs runs_;
};

template <typename Term>
MatchCount CompiledMask::BoundParts(Term&& term) const {
  // The first run is compared once. Of a run between stars, the attempt that
  // succeeds adds its literals, and each before it stops at a literal that
  // differs (an attempt that runs out of text comes after every place where
  // the run fits): one literal less at most. Every attempt of the last run
  // may add all its literals, the whole run matching short of the end of the
  // text.
  const std::span<const Run> runs = this->runs();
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
    if (per_attempt != 0) term(mask_[run.start], per_attempt);
  }
  return base;
}

inline bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count = nullptr) {
  return CompiledMask(mask).Match(text, count);
}

}  // namespace vostel
