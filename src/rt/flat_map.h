// A map from 64-bit keys to values for tables that are filled once and asked
// many times: open addressing in a power-of-two table kept at most half
// full, so that a lookup costs a multiplication and a probe or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vostel {

template <typename V>
class FlatMap {
 public:
  const V* Find(std::uint64_t key) const {
    if (count_ == 0) return nullptr;
    const Slot& slot = slots_[SlotOf(key)];
    return slot.used ? &slot.value : nullptr;
  }
  // The value of `key`, added as V() if the map has none. Adding may move
  // every value.
  V& operator[](std::uint64_t key) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[SlotOf(key)];
    if (!slot.used) {
      slot.used = true;
      slot.key = key;
      ++count_;
    }
    return slot.value;
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    V value{};
  };

  static std::uint64_t Mix(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
  }
  // The slot that holds `key`, or the free one where it would go.
  std::size_t SlotOf(std::uint64_t key) const {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(Mix(key)) & mask;
    while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.clear();
    slots_.resize(old.empty() ? 16 : old.size() * 2);
    for (Slot& s : old) {
      if (s.used) slots_[SlotOf(s.key)] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace vostel
