#include "writer/mask.h"

#include <limits>
#include <vector>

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

// The search of the matching step. The outcome of the step that starts right
// behind a star at a given text position never changes during one search, so
// it is remembered: the attempts and their counts stay those of the plain
// recursive search, but each is computed once.
class Matcher {
 public:
  Matcher(std::string_view mask, std::string_view text) : mask_(mask), text_(text) {
    std::size_t stars = 0;
    for (std::size_t m = 0; m < mask.size(); ++m) {
      if (mask[m] == '*') ++stars;
    }
    if (stars > 1) {
      star_index_.assign(mask.size() + 1, -1);
      int k = 0;
      for (std::size_t m = 0; m < mask.size(); ++m) {
        if (mask[m] == '*') star_index_[m + 1] = k++;
      }
      memo_.resize(stars * (text.size() + 1));
      known_.assign(memo_.size(), false);
    }
  }

  Outcome Step(std::size_t m, std::size_t t) {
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
        for (; t < text_.size(); ++t) {
          Outcome nested = Nested(m, t);
          out.added = SaturatingAdd(out.added, nested.added);
          if (nested.ok) {
            out.ok = true;
            return out;
          }
        }
        continue;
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
  Outcome Nested(std::size_t m, std::size_t t) {
    if (memo_.empty()) return Step(m, t);
    std::size_t slot = static_cast<std::size_t>(star_index_[m]) * (text_.size() + 1) + t;
    if (!known_[slot]) {
      memo_[slot] = Step(m, t);
      known_[slot] = true;
    }
    return memo_[slot];
  }

  std::string_view mask_;
  std::string_view text_;
  std::vector<int> star_index_;
  std::vector<Outcome> memo_;
  std::vector<bool> known_;
};

}  // namespace

bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count) {
  Outcome result;
  if (mask.find('*') == std::string_view::npos) {
    // No star: one attempt, byte by byte.
    result.ok = mask.size() == text.size();
    for (std::size_t i = 0; result.ok && i < mask.size(); ++i) {
      if (mask[i] == '?') continue;
      if (mask[i] != text[i]) result.ok = false;
      else ++result.added;
    }
  } else {
    result = Matcher(mask, text).Step(0, 0);
  }
  if (count) *count = result.added;
  return result.ok;
}

}  // namespace vostel
