// Wildcard masks: "*" matches any run of bytes (shortest first), "?" one
// byte, every other byte itself. The literal count adds 1 for every literal
// byte that matched during the whole search, in abandoned attempts too, and
// ranks masks by how specific they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  const std::string& mask() const { return mask_; }
  // The first byte when it is a literal; -1 when the mask begins with a
  // wildcard or is empty.
  int first_literal() const { return first_literal_; }
  // The last byte when it is a literal; -1 when the mask ends with a wildcard
  // or is empty.
  int last_literal() const { return last_literal_; }

 private:
  std::string mask_;
  std::size_t stars_ = 0;
  std::size_t fixed_ = 0;  // bytes that are no star
  std::size_t prefix_ = 0;  // literal bytes before the first wildcard
  std::size_t suffix_ = 0;  // literal bytes after the last wildcard
  int first_literal_ = -1;
  int last_literal_ = -1;
};

inline bool MatchMask(std::string_view mask, std::string_view text, MatchCount* count = nullptr) {
  return CompiledMask(mask).Match(text, count);
}

// Masks kept in order, looked up by the first and the last byte of a text so
// that only the masks that can match it are tried.
class MaskSet {
 public:
  void Add(std::string_view mask);
  std::size_t size() const { return masks_.size(); }
  const CompiledMask& operator[](std::size_t i) const { return masks_[i]; }

  // Calls fn(index, count) for every mask that matches `text`, in the order
  // the masks were added.
  template <typename Fn>
  void ForEachMatch(std::string_view text, Fn&& fn) const {
    static const std::vector<std::uint32_t> kNone;
    const std::vector<std::uint32_t>* lists[3] = {
        text.empty() ? &kNone : &by_first_[static_cast<unsigned char>(text.front())],
        text.empty() ? &kNone : &by_last_[static_cast<unsigned char>(text.back())], &wild_};
    std::size_t at[3] = {0, 0, 0};
    for (;;) {
      int pick = -1;
      for (int l = 0; l < 3; ++l) {
        if (at[l] < lists[l]->size() &&
            (pick < 0 || (*lists[l])[at[l]] < (*lists[pick])[at[pick]])) {
          pick = l;
        }
      }
      if (pick < 0) return;
      std::uint32_t i = (*lists[pick])[at[pick]++];
      MatchCount count = 0;
      if (masks_[i].Match(text, &count)) fn(static_cast<std::size_t>(i), count);
    }
  }

 private:
  std::vector<CompiledMask> masks_;
  std::array<std::vector<std::uint32_t>, 256> by_first_;  // masks that begin with a literal
  std::array<std::vector<std::uint32_t>, 256> by_last_;   // others that end with one
  std::vector<std::uint32_t> wild_;                       // the rest
};

}  // namespace vostel
