// The masks that learning tries for areas of one exception, "PREFIX.*" and
// "*.SUFFIX" at a dot of a tag, as views into the tags, and an index of the
// distinct ones among many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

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
// added: open addressing over their hashes in a table at most half full,
// 4 bytes a slot (a node-based map costs some 60 bytes a mask, and most
// masks, "*.NNNNN.WORD", are one area's).
class MaskKeyIndex {
 public:
  // The index of `key`, the next one when it is new.
  std::uint32_t Add(MaskKey key);
  const MaskKey& operator[](std::uint32_t index) const { return keys_[index]; }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  // The slot that holds `key`, or the free one where it would go.
  std::size_t SlotOf(const MaskKey& key) const;
  void Grow();

  std::vector<MaskKey> keys_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace vostel
