#include "learn/mask_key_index.h"

#include <algorithm>
#include <array>
#include <functional>

namespace vostel {

bool FitsExceptionMask(std::string_view tag) {
  // Blanks end a mask's word, "*" and "?" would match other tags, and CR
  // and NUL end its line.
  static constexpr std::array<bool, 256> kBarred = [] {
    std::array<bool, 256> barred{};
    for (unsigned char c : {' ', '\t', '*', '?', '\r', '\0'}) barred[c] = true;
    return barred;
  }();
  if (tag.empty()) return false;
  for (char c : tag) {
    if (kBarred[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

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
  if (slots_[at] == IndexSlots::kFree) {
    slots_[at] = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
  }
  return slots_[at];
}

std::size_t MaskKeyIndex::SlotOf(const MaskKey& key) const {
  return slots_.Find(MaskKeyHash()(key), [&](std::uint32_t i) { return keys_[i] == key; });
}

void MaskKeyIndex::Grow() {
  slots_.Reset(slots_.size() == 0 ? 1024 : slots_.size() * 2);
  for (std::uint32_t i = 0; i < keys_.size(); ++i) slots_[SlotOf(keys_[i])] = i;
}

namespace {

// The hashes of a tag's parts before and after its dots, worked out along
// the tag as it is read (FNV-1a), so that all of one tag's masks cost one
// pass over it each way. PrefixHashes calls `f(dot, hash)` at each dot from
// the left with the hash of the part up to it and the dot ("PREFIX." where
// the dot is not the first byte); SuffixHashes at each dot from the right
// with the hash of the part from the dot on (".SUFFIX" where the dot is not
// the last byte), its bytes taken from the end.
constexpr std::uint64_t kHashBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kHashPrime = 0x100000001b3ULL;
template <typename F>
void PrefixHashes(std::string_view tag, F&& f) {
  std::uint64_t h = kHashBasis;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    h = (h ^ static_cast<unsigned char>(tag[i])) * kHashPrime;
    if (tag[i] == '.') f(i, h);
  }
}
template <typename F>
void SuffixHashes(std::string_view tag, F&& f) {
  std::uint64_t h = kHashBasis;
  for (std::size_t i = tag.size(); i-- > 0;) {
    h = (h ^ static_cast<unsigned char>(tag[i])) * kHashPrime;
    if (tag[i] == '.') f(i, h);
  }
}
bool IsPrefixAt(std::string_view, std::size_t dot) { return dot > 0; }
bool IsSuffixAt(std::string_view tag, std::size_t dot) { return dot + 1 < tag.size(); }

// A hash as the count below keeps it: never 0 (a free slot), its lowest
// bit free for "seen twice". Hashes that differ in their lowest two bits
// are taken for one, as hashes that two parts share are: either way the
// masks are counted again by their texts.
std::uint64_t KeyOf(std::uint64_t hash) { return (hash | 2) & ~std::uint64_t{1}; }

// The keys of the hashes that two masks or more of one side have, sorted.
// Counted in an open-addressing table at most half full of room for every
// mask (`dots`, the dots in the tags that fit), 8 bytes a slot.
template <typename Hashes, typename IsMask>
std::vector<std::uint64_t> HashesOfSeveral(std::span<const std::string_view> tags,
                                           const std::vector<bool>& fits, std::size_t dots,
                                           Hashes hashes, IsMask is_mask) {
  int bits = 4;
  while ((std::size_t{1} << bits) < 2 * dots) ++bits;
  std::vector<std::uint64_t> slots(std::size_t{1} << bits, 0);
  const std::size_t mask = slots.size() - 1;
  std::size_t twice = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    if (!fits[k]) continue;
    std::string_view tag = tags[k];
    hashes(tag, [&](std::size_t dot, std::uint64_t h) {
      if (!is_mask(tag, dot)) return;
      const std::uint64_t key = KeyOf(h);
      std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
      while (slots[at] != 0 && (slots[at] | 1) != (key | 1)) at = (at + 1) & mask;
      if (slots[at] == 0) {
        slots[at] = key;
      } else if (slots[at] == key) {
        slots[at] = key | 1;
        ++twice;
      }
    });
  }
  std::vector<std::uint64_t> several;
  several.reserve(twice);
  for (std::uint64_t slot : slots) {
    if ((slot & 1) != 0) several.push_back(slot & ~std::uint64_t{1});
  }
  std::sort(several.begin(), several.end());
  return several;
}

}  // namespace

SharedTagMasks MasksOfSeveralTags(std::span<const std::string_view> tags) {
  std::vector<bool> fits(tags.size());
  std::size_t dots = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    fits[k] = FitsExceptionMask(tags[k]);
    if (fits[k]) dots += static_cast<std::size_t>(std::count(tags[k].begin(), tags[k].end(), '.'));
  }
  const std::vector<std::uint64_t> prefixes = HashesOfSeveral(
      tags, fits, dots, [](std::string_view tag, auto&& f) { PrefixHashes(tag, f); }, IsPrefixAt);
  const std::vector<std::uint64_t> suffixes = HashesOfSeveral(
      tags, fits, dots, [](std::string_view tag, auto&& f) { SuffixHashes(tag, f); }, IsSuffixAt);
  auto in = [](const std::vector<std::uint64_t>& several, std::uint64_t h) {
    return std::binary_search(several.begin(), several.end(), KeyOf(h));
  };
  // The masks whose hashes another mask has too, tag after tag in the order
  // of its dots.
  SharedTagMasks shared;
  std::vector<std::uint32_t>& masks = shared.masks;
  std::vector<std::uint32_t>& first = shared.first;
  first.resize(tags.size() + 1);
  std::vector<std::size_t> suffix_dots;  // of one tag, from the right
  for (std::size_t k = 0; k < tags.size(); ++k) {
    first[k] = static_cast<std::uint32_t>(masks.size());
    if (!fits[k]) continue;
    std::string_view tag = tags[k];
    suffix_dots.clear();
    SuffixHashes(tag, [&](std::size_t dot, std::uint64_t h) {
      if (IsSuffixAt(tag, dot) && in(suffixes, h)) suffix_dots.push_back(dot);
    });
    PrefixHashes(tag, [&](std::size_t dot, std::uint64_t h) {
      if (IsPrefixAt(tag, dot) && in(prefixes, h)) {
        masks.push_back(shared.index.Add(MaskKey{tag.substr(0, dot + 1), false}));
      }
      if (!suffix_dots.empty() && suffix_dots.back() == dot) {
        suffix_dots.pop_back();
        masks.push_back(shared.index.Add(MaskKey{tag.substr(dot), true}));
      }
    });
  }
  first[tags.size()] = static_cast<std::uint32_t>(masks.size());
  // Counted, and those that match one tag after all (their hash is another
  // part's too) let go.
  std::vector<std::uint32_t> tags_of(shared.index.size(), 0);
  for (std::uint32_t m : masks) ++tags_of[m];
  std::uint32_t kept = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    std::uint32_t begin = first[k];
    first[k] = kept;
    for (std::uint32_t i = begin; i < first[k + 1]; ++i) {
      if (tags_of[masks[i]] >= 2) masks[kept++] = masks[i];
    }
  }
  first[tags.size()] = kept;
  masks.resize(kept);
  return shared;
}

}  // namespace vostel
