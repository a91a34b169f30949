#include "writer/mask.h"

#include <cstring>
#include <limits>

namespace vostel {
namespace {

MatchCount SaturatingAdd(MatchCount a, MatchCount b) {
  return a > std::numeric_limits<MatchCount>::max() - b ? std::numeric_limits<MatchCount>::max()
                                                        : a + b;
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
  std::vector<Slot> after_star;  // the step that starts right behind star k at t
  std::vector<Slot> star_loop;   // the attempts of star k from t on
  std::vector<std::pair<std::size_t, MatchCount>> pending;
  std::uint32_t stamp = 0;
};

thread_local Scratch scratch;

// The matching search. The outcome of the step behind a star at a text
// position, and of a star's attempts from a text position on, never change
// during one search, so each is computed once: the attempts and their counts
// stay those of the plain recursive search, shortest run first.
class Search {
 public:
  Search(std::string_view mask, std::string_view text, std::size_t stars)
      : mask_(mask), text_(text), width_(text.size() + 1) {
    if (stars > 1) {
      std::size_t need = stars * width_;
      if (scratch.after_star.size() < need) {
        scratch.after_star.resize(need);
        scratch.star_loop.resize(need);
      }
      if (++scratch.stamp == 0) {  // the stamps wrapped: start clean
        for (Slot& s : scratch.after_star) s.stamp = 0;
        for (Slot& s : scratch.star_loop) s.stamp = 0;
        scratch.stamp = 1;
      }
      remember_ = true;
      after_star_ = scratch.after_star.data();
      star_loop_ = scratch.star_loop.data();
      stamp_ = scratch.stamp;
    }
  }

  Outcome Step(std::size_t m, std::size_t t, std::size_t star) {
    Outcome out;
    for (;;) {
      if (m == mask_.size()) {
        out.ok = t == text_.size();
        return out;
      }
      char c = mask_[m];
      if (c == '*') {
        ++m;
        // A star that ends the mask takes the rest of the text; its other
        // attempts would compare no literal.
        if (m == mask_.size()) {
          out.ok = true;
          return out;
        }
        Outcome loop = StarLoop(m, t, star);
        out.ok = loop.ok;
        out.added = SaturatingAdd(out.added, loop.added);
        return out;
      }
      if (t == text_.size()) return out;
      if (c != '?') {
        if (c != text_[t]) return out;
        out.added = SaturatingAdd(out.added, 1);
      }
      ++m;
      ++t;
    }
  }

 private:
  // The star whose attempts start at `t`, with `m` the mask behind it: the
  // run it takes is tried shortest first; when every attempt fails, the rest
  // of the mask is matched against the empty rest of the text.
  Outcome StarLoop(std::size_t m, std::size_t t, std::size_t star) {
    if (!remember_) {
      Outcome out;
      for (; (t = NextAttempt(m, t)) < text_.size(); ++t) {
        Outcome nested = Step(m, t, star + 1);
        out.added = SaturatingAdd(out.added, nested.added);
        if (nested.ok) {
          out.ok = true;
          return out;
        }
      }
      Outcome rest = Step(m, t, star + 1);
      return Outcome{rest.ok, SaturatingAdd(out.added, rest.added)};
    }
    std::size_t base = scratch.pending.size();
    Outcome tail;
    for (;;) {
      t = NextAttempt(m, t);
      Slot& known = star_loop_[star * width_ + t];
      if (known.stamp == stamp_) {
        tail = known.outcome;
        break;
      }
      Outcome nested = AfterStar(m, t, star);
      if (nested.ok || t == text_.size()) {
        tail = nested;
        Remember(star_loop_[star * width_ + t], tail);
        break;
      }
      scratch.pending.emplace_back(t, nested.added);
      ++t;
    }
    while (scratch.pending.size() > base) {
      auto [at, added] = scratch.pending.back();
      scratch.pending.pop_back();
      tail.added = SaturatingAdd(tail.added, added);
      Remember(star_loop_[star * width_ + at], tail);
    }
    return tail;
  }

  // The first attempt from `t` on that can compare a literal: when the mask
  // goes on with a literal byte, an attempt at a text byte that differs fails
  // at once and adds nothing, so it is passed over.
  std::size_t NextAttempt(std::size_t m, std::size_t t) const {
    char c = mask_[m];
    if (c == '*' || c == '?' || t >= text_.size()) return t;
    const void* hit = std::memchr(text_.data() + t, c, text_.size() - t);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
               : text_.size();
  }

  Outcome AfterStar(std::size_t m, std::size_t t, std::size_t star) {
    Slot& slot = after_star_[star * width_ + t];
    if (slot.stamp != stamp_) Remember(slot, Step(m, t, star + 1));
    return slot.outcome;
  }

  void Remember(Slot& slot, Outcome outcome) const {
    slot.stamp = stamp_;
    slot.outcome = outcome;
  }

  std::string_view mask_;
  std::string_view text_;
  std::size_t width_;
  bool remember_ = false;
  Slot* after_star_ = nullptr;
  Slot* star_loop_ = nullptr;
  std::uint32_t stamp_ = 0;
};

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool SameBytes(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

CompiledMask::CompiledMask(std::string_view mask) : mask_(mask) {
  for (char c : mask_) {
    if (c == '*') ++stars_;
  }
  fixed_ = mask_.size() - stars_;
  while (prefix_ < mask_.size() && !IsWildcard(mask_[prefix_])) ++prefix_;
  if (prefix_ < mask_.size()) {
    while (suffix_ < mask_.size() && !IsWildcard(mask_[mask_.size() - 1 - suffix_])) ++suffix_;
  }
  for (std::size_t start = 0;;) {
    std::size_t star = mask_.find('*', start);
    std::size_t end = star == std::string::npos ? mask_.size() : star;
    segments_.emplace_back(start, end - start);
    if (star == std::string::npos) break;
    start = star + 1;
  }
  for (char c : mask_) {
    if (!IsWildcard(c)) ++literals_;
  }
  std::size_t questions = fixed_ - literals_;
  if (stars_ == 0) {
    shape_ = Shape::kNoStar;
  } else if (fixed_ == 0) {
    shape_ = Shape::kStarsOnly;
  } else if (stars_ == 1 && mask_.back() == '*') {
    shape_ = Shape::kHeadThenStar;  // "head*": the head may hold "?"
  } else if (stars_ == 1 && mask_.front() == '*' && questions == 0) {
    shape_ = Shape::kStarThenTail;  // "*tail" with a literal tail
  }
  if (!mask_.empty() && !IsWildcard(mask_.front())) {
    first_literal_ = static_cast<unsigned char>(mask_.front());
  }
  if (!mask_.empty() && !IsWildcard(mask_.back())) {
    last_literal_ = static_cast<unsigned char>(mask_.back());
  }
}

namespace {

// Whether the run of mask bytes matches the text at `at` (the text holds it).
bool RunMatchesAt(std::string_view mask, std::pair<std::size_t, std::size_t> run,
                  std::string_view text, std::size_t at) {
  for (std::size_t i = 0; i < run.second; ++i) {
    char m = mask[run.first + i];
    if (m != '?' && m != text[at + i]) return false;
  }
  return true;
}

}  // namespace

bool CompiledMask::CanMatch(std::string_view text) const {
  if (stars_ == 0) return Match(text);
  const auto& first = segments_.front();
  const auto& last = segments_.back();
  if (text.size() < fixed_) return false;
  if (!RunMatchesAt(mask_, first, text, 0)) return false;
  std::size_t end = text.size() - last.second;
  if (!RunMatchesAt(mask_, last, text, end)) return false;
  // The runs between stars, each at its leftmost place behind the one before:
  // if they do not fit that way, they fit no way.
  const char* t = text.data();
  std::size_t at = first.second;
  for (std::size_t k = 1; k + 1 < segments_.size(); ++k) {
    const auto [start, length] = segments_[k];
    if (length == 0) continue;
    if (at + length > end) return false;
    const std::size_t last_place = end - length;
    const char lead = mask_[start];
    for (;; ++at) {
      // Places whose first byte differs are passed over without a call.
      if (lead != '?') {
        while (at <= last_place && t[at] != lead) ++at;
      }
      if (at > last_place) return false;
      if (RunMatchesAt(mask_, segments_[k], text, at)) break;
    }
    at += length;
  }
  return true;
}

bool CompiledMask::Match(std::string_view text, MatchCount* count) const {
  Outcome result;
  switch (shape_) {
    case Shape::kNoStar:
      // One attempt, byte by byte.
      result.ok = text.size() == fixed_;
      for (std::size_t i = 0; result.ok && i < mask_.size(); ++i) {
        if (mask_[i] == '?') continue;
        if (mask_[i] != text[i]) {
          result.ok = false;
        } else {
          ++result.added;
        }
      }
      break;
    case Shape::kStarsOnly:
      // The first star takes the whole text; no literal is compared.
      result.ok = true;
      break;
    case Shape::kHeadThenStar:
      // The head is matched once, then the star that ends the mask takes the rest.
      result.ok = text.size() >= fixed_ && RunMatchesAt(mask_, segments_.front(), text, 0);
      result.added = static_cast<MatchCount>(literals_);
      break;
    case Shape::kStarThenTail: {
      // The star's run is tried shortest first; each attempt counts the bytes
      // of the tail that match before the first difference. Only the attempt
      // that leaves exactly the tail succeeds, and the last bytes must be it.
      std::size_t tail = fixed_;
      const char* t = mask_.data() + 1;
      result.ok = text.size() >= tail && text.compare(text.size() - tail, tail, t, tail) == 0;
      if (!result.ok) break;
      std::size_t last = text.size() - tail;
      for (std::size_t at = 0; at < last; ++at) {
        const void* hit = std::memchr(text.data() + at, t[0], last - at);
        if (hit == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        std::size_t k = 0;
        while (k < tail && at + k < text.size() && text[at + k] == t[k]) ++k;
        result.added = SaturatingAdd(result.added, static_cast<MatchCount>(k));
      }
      result.added = SaturatingAdd(result.added, static_cast<MatchCount>(tail));
      break;
    }
    case Shape::kGeneral:
      return MatchGeneral(text, count);
  }
  if (count) *count = result.added;
  return result.ok;
}

bool CompiledMask::MatchGeneral(std::string_view text, MatchCount* count) const {
  Outcome result;
  if (text.size() < fixed_ || !SameBytes(text.data(), mask_.data(), prefix_) ||
      !SameBytes(text.data() + text.size() - suffix_, mask_.data() + mask_.size() - suffix_,
                 suffix_)) {
    // The literal bytes before the first and after the last wildcard stand at
    // the ends of every text that matches: this one cannot.
    result.ok = false;
  } else if (stars_ > 1 && !CanMatch(text)) {
    // The count of a failed match has no meaning: the search is not needed.
    result.ok = false;
  } else {
    result = Search(mask_, text, stars_).Step(0, 0, 0);
  }
  if (count) *count = result.added;
  return result.ok;
}

void MaskSet::Add(std::string_view mask) {
  auto index = static_cast<std::uint32_t>(masks_.size());
  masks_.emplace_back(mask);
  const CompiledMask& added = masks_.back();
  if (added.is_literal() && !mask.empty()) {
    exact_[TextHash(mask)].push_back(index);
  } else if (added.literal_prefix() >= 2) {
    by_first_two_[FirstTwo(mask)].push_back(index);
  } else if (added.first_literal() >= 0) {
    by_first_[static_cast<std::size_t>(added.first_literal())].push_back(index);
  } else if (added.last_literal() >= 0) {
    by_last_[static_cast<std::size_t>(added.last_literal())].push_back(index);
  } else {
    wild_.push_back(index);
  }
}

}  // namespace vostel
