// The masks that learning tries for areas of one exception, "PREFIX.*" and
// "*.SUFFIX" at a dot of a tag, as views into the tags; an index of the
// distinct ones among many, and the masks of a list of tags that match more
// than one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "learn/index_slots.h"

namespace vostel {

// Whether a tag can stand as an exception line's mask that matches it alone.
bool FitsExceptionMask(std::string_view tag);

// A mask that stands for areas of one exception, "PREFIX.*" or "*.SUFFIX":
// its part before the star or after it, a view into a tag.
struct MaskKey {
  std::string_view part;  // "PREFIX." or ".SUFFIX"
  bool suffix;
  bool operator==(const MaskKey&) const = default;
  std::string Mask() const;
};
struct MaskKeyHash {
  std::size_t operator()(const MaskKey& key) const;
};

// The distinct masks of the tags, each given an index in the order first
// added: open addressing over their indexes.
class MaskKeyIndex {
 public:
  // The index of `key`, the next one when it is new.
  std::uint32_t Add(MaskKey key);
  const MaskKey& operator[](std::uint32_t index) const { return keys_[index]; }
  std::size_t size() const { return keys_.size(); }

 private:
  // The slot that holds `key`, or the free one where it would go.
  std::size_t SlotOf(const MaskKey& key) const;
  void Grow();

  std::vector<MaskKey> keys_;
  IndexSlots slots_;
};

// The masks at the dots of the tags that can stand as masks, each kept only
// where it matches two tags or more: a mask of one tag stands for no more
// than the tag, and most masks of a large file ("*.NNNNN.WORD") are such.
// They are found by their hashes first (16 bytes a mask, for a moment), so
// that a mask of one tag is never indexed.
struct SharedTagMasks {
  MaskKeyIndex index;                // the distinct masks
  std::vector<std::uint32_t> masks;  // indexes of each tag's masks, tag after tag
  std::vector<std::uint32_t> first;  // per tag and one more: where its masks begin
  // A tag's masks in the order of its dots, at each dot "PREFIX.*" before
  // "*.SUFFIX".
  std::span<const std::uint32_t> MasksOf(std::size_t tag) const {
    return std::span<const std::uint32_t>(masks).subspan(first[tag], first[tag + 1] - first[tag]);
  }
};
SharedTagMasks MasksOfSeveralTags(std::span<const std::string_view> tags);

}  // namespace vostel
