// Open addressing over indexes into a list that the caller keeps: 4 bytes a
// slot in a power-of-two table kept at most half full, the keys read from
// the list when compared, so that a table of many texts holds no copy of
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/keyword.h"

namespace vostel {

// The hash by which the tables find a text: FNV-1a over its bytes, their
// letters made capital where `fold_case`.
inline std::uint64_t TextHash(std::string_view text, bool fold_case) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : text) {
    h = (h ^ static_cast<unsigned char>(fold_case ? AsciiUpper(c) : c)) * 0x100000001b3ULL;
  }
  return h;
}

class IndexSlots {
 public:
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;

  // The table size that keeps `most` indexes at most half full, 16 at least.
  static std::size_t SizeFor(std::size_t most) {
    std::size_t size = 16;
    while (size < 2 * most) size *= 2;
    return size;
  }
  // `size` free slots, a power of two.
  void Reset(std::size_t size) { slots_.assign(size, kFree); }
  std::size_t size() const { return slots_.size(); }

  // The place of the slot that holds the index whose key hashed to `hash`,
  // `is_key(index)` telling it from others of that hash, or of the free one
  // where it would go.
  template <typename IsKey>
  std::size_t Find(std::uint64_t hash, IsKey is_key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at] != kFree && !is_key(slots_[at])) at = (at + 1) & mask;
    return at;
  }
  std::uint32_t& operator[](std::size_t at) { return slots_[at]; }
  std::uint32_t operator[](std::size_t at) const { return slots_[at]; }

 private:
  std::vector<std::uint32_t> slots_;
};

}  // namespace vostel
