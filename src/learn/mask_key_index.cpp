#include "learn/mask_key_index.h"

#include <functional>

namespace vostel {

std::string MaskKey::Mask() const {
  std::string mask;
  mask.reserve(part.size() + 1);
  if (suffix) mask.push_back('*');
  mask.append(part);
  if (!suffix) mask.push_back('*');
  return mask;
}

std::size_t MaskKeyHash::operator()(const MaskKey& key) const {
  return std::hash<std::string_view>()(key.part) ^ static_cast<std::size_t>(key.suffix);
}

std::uint32_t MaskKeyIndex::Add(MaskKey key) {
  if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
  std::size_t at = SlotOf(key);
  if (slots_[at] == kFree) {
    slots_[at] = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
  }
  return slots_[at];
}

std::size_t MaskKeyIndex::SlotOf(const MaskKey& key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = MaskKeyHash()(key) & mask;
  while (slots_[at] != kFree && !(keys_[slots_[at]] == key)) at = (at + 1) & mask;
  return at;
}

void MaskKeyIndex::Grow() {
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, kFree);
  for (std::uint32_t i = 0; i < keys_.size(); ++i) slots_[SlotOf(keys_[i])] = i;
}

}  // namespace vostel
