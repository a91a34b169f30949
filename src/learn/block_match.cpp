#include "learn/block_match.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ascii_text.h"
#include "base/keyword.h"
#include "fastecho/area_reader.h"
#include "learn/index_slots.h"
#include "rt/format.h"

namespace vostel {
namespace {

constexpr GroupMask kEveryGroup = ~GroupMask{0};

const char* FateReason(AreaFate fate) {
  switch (fate) {
    case AreaFate::kPassthrough:
      return "FastEcho passes the area through (it has no message base), so vostel writes no block "
             "for it";
    case AreaFate::kUnsupportedStorage:
      return "the area's storage in FastEcho is neither Squish nor *.MSG, so vostel writes no "
             "block for it";
    default:
      return "the area is in no group that a setup file can name, so vostel writes no block for it";
  }
}

// A path as both files may write it, letter case aside: without the blanks
// and the delimiters that end it.
std::string_view PathWithoutEnd(std::string_view path) {
  path = TrimEnd(path);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return path;
}

// The areas of one key as chains in file order: a key's first area, found
// by open addressing over the areas' indexes, and each area's next of the
// same key. Keys are compared as they stand, or with
// their letters made capital.
class KeyChains {
 public:
  using KeyOf = std::string_view (*)(const AreaRec&);
  // Areas whose key is empty are left out where `skip_empty`.
  KeyChains(const AreaList& records, KeyOf key_of, bool fold_case, bool skip_empty)
      : records_(&records), key_of_(key_of), fold_case_(fold_case) {
    slots_.Reset(IndexSlots::SizeFor(records.size()));
    next_.assign(records.size(), kNone);
    std::vector<std::uint32_t> last(records.size(), kNone);  // of each chain, by its first
    for (std::uint32_t r = 0; r < records.size(); ++r) {
      std::string_view key = key_of_(records[r]);
      if (skip_empty && key.empty()) continue;
      std::uint32_t& slot = slots_[SlotOf(key)];
      if (slot == kNone) {
        slot = last[r] = r;
      } else {
        next_[last[slot]] = r;
        last[slot] = r;
      }
    }
  }

  // The first area of `key`, kNoIndex when none.
  std::size_t Find(std::string_view key) const {
    std::uint32_t first = slots_[SlotOf(key)];
    return first == kNone ? kNoIndex : first;
  }
  // The next area of the same key, kNoIndex after the last.
  std::size_t Next(std::size_t record) const {
    return next_[record] == kNone ? kNoIndex : next_[record];
  }

 private:
  static constexpr std::uint32_t kNone = IndexSlots::kFree;
  bool Same(std::string_view a, std::string_view b) const {
    return fold_case_ ? EqualsIgnoringCase(a, b) : a == b;
  }
  // The slot that holds `key`'s chain, or the free one where it would go.
  std::size_t SlotOf(std::string_view key) const {
    return slots_.Find(TextHash(key, fold_case_),
                       [&](std::uint32_t r) { return Same(key_of_((*records_)[r]), key); });
  }

  const AreaList* records_;
  KeyOf key_of_;
  bool fold_case_;
  IndexSlots slots_;
  std::vector<std::uint32_t> next_;
};

// The areas by the keys that find them: by tag at once, by tag in any
// letter case, by path and by description only when a block needs them.
class AreaKeys {
 public:
  explicit AreaKeys(const AreaList& records)
      : records_(records), by_tag_(records, &TagOf, false, false) {}

  // The area of a block by its own keys; kNoIndex when none.
  std::size_t Find(const SourceText& source, const SourceBlock& block,
                   const std::vector<std::size_t>& block_of_record) {
    const std::optional<std::string_view> tag_value = source.TextOf(block.tag);
    const std::optional<std::string_view> path = source.TextOf(block.path);
    const std::optional<std::string_view> desc = source.TextOf(block.desc);
    std::size_t record = kNoIndex;
    if (tag_value) {
      std::string_view tag = TrimEnd(*tag_value);
      if (std::size_t first = by_tag_.Find(tag); first != kNoIndex) {
        record = FirstFree(first, by_tag_, block_of_record);
      } else {
        const KeyChains& upper = Lazy(by_upper_tag_, &TagOf, true, false);
        if (std::size_t up = upper.Find(tag); up != kNoIndex) {
          record = FirstFree(up, upper, block_of_record);
        }
      }
    }
    if (record == kNoIndex && path && !TrimEnd(*path).empty()) {
      const KeyChains& paths = Lazy(by_path_, &PathOf, true, true);
      if (std::size_t first = paths.Find(PathWithoutEnd(*path)); first != kNoIndex) {
        record = FirstFree(first, paths, block_of_record);
      }
    }
    if (record == kNoIndex && !tag_value && desc && !TrimEnd(*desc).empty()) {
      const KeyChains& descs = Lazy(by_desc_, &DescOf, false, false);
      // Only a description that one area alone has.
      if (std::size_t first = descs.Find(TrimEnd(*desc)); first != kNoIndex) {
        if (descs.Next(first) == kNoIndex) record = first;
      }
    }
    return record;
  }

  // The areas with exactly this tag: the first, then `NextWithTag`.
  std::size_t FirstWithTag(std::string_view tag) const { return by_tag_.Find(tag); }
  std::size_t NextWithTag(std::size_t record) const { return by_tag_.Next(record); }

 private:
  static std::string_view TagOf(const AreaRec& area) { return area.tag; }
  static std::string_view PathOf(const AreaRec& area) { return PathWithoutEnd(area.path); }
  static std::string_view DescOf(const AreaRec& area) { return area.desc; }

  const KeyChains& Lazy(std::optional<KeyChains>& chains, KeyChains::KeyOf key_of, bool fold_case,
                        bool skip_empty) {
    if (!chains) chains.emplace(records_, key_of, fold_case, skip_empty);
    return *chains;
  }

  // Of the areas of a chain, the first not yet matched that vostel can
  // write, else the first not yet matched, else the first.
  std::size_t FirstFree(std::size_t first, const KeyChains& chains,
                        const std::vector<std::size_t>& block_of_record) const {
    std::size_t free = kNoIndex;
    for (std::size_t r = first; r != kNoIndex; r = chains.Next(r)) {
      if (block_of_record[r] != kNoIndex) continue;
      if (FateOf(records_[r], kEveryGroup) == AreaFate::kKept) return r;
      if (free == kNoIndex) free = r;
    }
    return free != kNoIndex ? free : first;
  }

  const AreaList& records_;
  KeyChains by_tag_;
  std::optional<KeyChains> by_upper_tag_, by_path_, by_desc_;
};

struct Matching {
  std::vector<std::size_t> record_of_block, first_block;
};

// First the keys as they stand, block by block; then, for a Tag that
// matched nothing, the area whose tag it extends at a dot (FIDO.SYSOP for
// FIDO.SYSOP.RO) if no block has that area yet.
Matching Match(const SourceText& source, const AreaList& records) {
  AreaKeys keys(records);
  Matching m{std::vector<std::size_t>(source.blocks.size(), kNoIndex),
             std::vector<std::size_t>(records.size(), kNoIndex)};
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    std::size_t record = keys.Find(source, source.blocks[b], m.first_block);
    m.record_of_block[b] = record;
    if (record != kNoIndex && m.first_block[record] == kNoIndex) m.first_block[record] = b;
  }
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    std::optional<std::string_view> tag_value = source.TextOf(source.blocks[b].tag);
    if (m.record_of_block[b] != kNoIndex || !tag_value) continue;
    std::string_view tag = TrimEnd(*tag_value);
    for (std::size_t dot = tag.rfind('.');
         dot != std::string_view::npos && dot > 0 && m.record_of_block[b] == kNoIndex;
         dot = tag.rfind('.', dot - 1)) {
      for (std::size_t r = keys.FirstWithTag(tag.substr(0, dot)); r != kNoIndex;
           r = keys.NextWithTag(r)) {
        if (m.first_block[r] != kNoIndex) continue;
        m.first_block[r] = b;
        m.record_of_block[b] = r;
        break;
      }
    }
  }
  return m;
}

}  // namespace

namespace {

// The reasons of blocks given up, which the items of many blocks end with.
constexpr std::string_view kNoAreaOfTagOrPath =
    "no area of the FastEcho file has its tag or path; keep the block in a hand-kept file that "
    "the main control file includes beside this one";
constexpr std::string_view kNothingToFindItBy =
    "it has no Tag or Path line, nor the description of one area of the FastEcho file, to find "
    "its area by; keep the block in a hand-kept file that the main control file includes beside "
    "this one";
constexpr std::string_view kOneBlockPerArea = "; vostel writes one block per area";

}  // namespace

void MatchBlocks(LearnState& state) {
  const SourceText& source = state.source;
  const AreaList& records = state.records;
  Matching m = Match(source, records);
  state.common_of_record.assign(records.size(), kNoIndex);
  state.commons.reserve(std::min(source.blocks.size(), records.size()));
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    std::size_t record = m.record_of_block[b];
    const std::optional<std::string_view> tag = source.TextOf(block.tag);
    const std::optional<std::string_view> path = source.TextOf(block.path);
    std::string what = tag ? std::string(TrimEnd(*tag)) : std::string("without a tag");
    if (record == kNoIndex) {
      bool keyed = tag || (path && !TrimEnd(*path).empty());
      state.listed.push_back(ListedItem{
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): ", block.line_number, block.name, what),
          keyed ? kNoAreaOfTagOrPath : kNothingToFindItBy});
      continue;
    }
    if (m.first_block[record] != b) {
      state.listed.push_back(ListedItem{
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): a second block for the area of line %u",
                         block.line_number, block.name, records[record].tag,
                         source.blocks[m.first_block[record]].line_number),
          kOneBlockPerArea});
      continue;
    }
    state.common_of_record[record] = state.commons.size();
    CommonBlock common;
    common.block = static_cast<std::uint32_t>(b);
    common.record = static_cast<std::uint32_t>(record);
    AreaFate fate = FateOf(records[record], kEveryGroup);
    if (fate != AreaFate::kKept) state.SetTrouble(common, FateReason(fate));
    state.commons.push_back(common);
  }
}

}  // namespace vostel
