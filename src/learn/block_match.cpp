#include "learn/block_match.h"

#include <deque>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/ascii_text.h"
#include "fastecho/area_reader.h"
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

// The areas by the keys that find them: by tag at once, by tag in any
// letter case, by path and by description only when a block needs them.
// Areas of one key are a chain, in file order.
class AreaKeys {
 public:
  explicit AreaKeys(const AreaList& records) : records_(records) {
    by_tag_ = Chains([](const AreaRec& a) { return std::string_view(a.tag); });
  }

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
        Index& upper = Lazy(by_upper_tag_, [](const AreaRec& a) { return Upper(a.tag); });
        if (std::size_t up = upper.Find(Upper(tag)); up != kNoIndex) {
          record = FirstFree(up, upper, block_of_record);
        }
      }
    }
    if (record == kNoIndex && path && !TrimEnd(*path).empty()) {
      Index& paths = Lazy(
          by_path_, [](const AreaRec& a) { return PathKey(a.path); }, true);
      if (std::size_t first = paths.Find(PathKey(*path)); first != kNoIndex) {
        record = FirstFree(first, paths, block_of_record);
      }
    }
    if (record == kNoIndex && !tag_value && desc && !TrimEnd(*desc).empty()) {
      Index& descs = Lazy(by_desc_, [](const AreaRec& a) { return std::string_view(a.desc); });
      // Only a description that one area alone has.
      if (std::size_t first = descs.Find(TrimEnd(*desc)); first != kNoIndex) {
        if (descs.next[first] == kNoIndex) record = first;
      }
    }
    return record;
  }

  // The areas with exactly this tag: the first, then `NextWithTag`.
  std::size_t FirstWithTag(std::string_view tag) const { return by_tag_.Find(tag); }
  std::size_t NextWithTag(std::size_t record) const { return by_tag_.next[record]; }

 private:
  // A key's first area, and each area's next of the same key. Keys are
  // views into the records or into `owned`.
  struct Index {
    std::unordered_map<std::string_view, std::size_t> first;
    std::vector<std::size_t> next;
    std::deque<std::string> owned;
    std::size_t Find(std::string_view key) const {
      auto it = first.find(key);
      return it == first.end() ? kNoIndex : it->second;
    }
  };

  // The chains of `key_of` (a view, or a string kept in the index); areas
  // whose key is empty are left out where `skip_empty`.
  template <typename KeyOf>
  Index Chains(KeyOf key_of, bool skip_empty = false) const {
    Index index;
    index.next.assign(records_.size(), kNoIndex);
    index.first.reserve(records_.size());
    std::vector<std::size_t> last(records_.size(), kNoIndex);
    for (std::size_t r = 0; r < records_.size(); ++r) {
      std::string_view key;
      if constexpr (std::is_same_v<decltype(key_of(records_[r])), std::string_view>) {
        key = key_of(records_[r]);
      } else {
        key = index.owned.emplace_back(key_of(records_[r]));
      }
      if (skip_empty && key.empty()) continue;
      auto [it, added] = index.first.try_emplace(key, r);
      if (!added) index.next[last[it->second]] = r;
      last[it->second] = r;
    }
    return index;
  }

  template <typename KeyOf>
  Index& Lazy(std::optional<Index>& index, KeyOf key_of, bool skip_empty = false) {
    if (!index) index = Chains(key_of, skip_empty);
    return *index;
  }

  // Of the areas of a chain, the first not yet matched that vostel can
  // write, else the first not yet matched, else the first.
  std::size_t FirstFree(std::size_t first, const Index& index,
                        const std::vector<std::size_t>& block_of_record) const {
    std::size_t free = kNoIndex;
    for (std::size_t r = first; r != kNoIndex; r = index.next[r]) {
      if (block_of_record[r] != kNoIndex) continue;
      if (FateOf(records_[r], kEveryGroup) == AreaFate::kKept) return r;
      if (free == kNoIndex) free = r;
    }
    return free != kNoIndex ? free : first;
  }

  const AreaList& records_;
  Index by_tag_;
  std::optional<Index> by_upper_tag_, by_path_, by_desc_;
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

std::string PathKey(std::string_view path) {
  path = TrimEnd(path);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return Upper(path);
}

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
