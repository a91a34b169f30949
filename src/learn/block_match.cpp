#include "learn/block_match.h"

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

// The areas by the keys that find them.
class AreaKeys {
 public:
  explicit AreaKeys(const AreaList& records) : records_(records) {
    for (std::size_t r = 0; r < records.size(); ++r) {
      by_tag_[records[r].tag].push_back(r);
      by_upper_tag_[Upper(records[r].tag)].push_back(r);
      if (!records[r].path.empty()) by_path_[PathKey(records[r].path)].push_back(r);
      auto [it, added] = by_desc_.try_emplace(records[r].desc, r);
      if (!added) it->second = kNoIndex;
    }
  }

  // The area of a block by its own keys; kNoIndex when none.
  std::size_t Find(const SourceBlock& block,
                   const std::vector<std::size_t>& block_of_record) const {
    std::size_t record = kNoIndex;
    if (block.tag) {
      std::string_view tag = TrimEnd(*block.tag);
      if (auto it = by_tag_.find(tag); it != by_tag_.end()) {
        record = FirstFree(it->second, block_of_record);
      } else if (auto up = by_upper_tag_.find(Upper(tag)); up != by_upper_tag_.end()) {
        record = FirstFree(up->second, block_of_record);
      }
    }
    if (record == kNoIndex && block.path && !TrimEnd(*block.path).empty()) {
      if (auto it = by_path_.find(PathKey(*block.path)); it != by_path_.end()) {
        record = FirstFree(it->second, block_of_record);
      }
    }
    if (record == kNoIndex && !block.tag && block.desc && !TrimEnd(*block.desc).empty()) {
      if (auto it = by_desc_.find(TrimEnd(*block.desc)); it != by_desc_.end()) {
        record = it->second;
      }
    }
    return record;
  }

  // The areas with exactly this tag.
  const std::vector<std::size_t>* WithTag(std::string_view tag) const {
    auto it = by_tag_.find(tag);
    return it == by_tag_.end() ? nullptr : &it->second;
  }

 private:
  // Of several candidates, the first not yet matched that vostel can write,
  // else the first not yet matched, else the first.
  std::size_t FirstFree(const std::vector<std::size_t>& candidates,
                        const std::vector<std::size_t>& block_of_record) const {
    std::size_t free = kNoIndex;
    for (std::size_t r : candidates) {
      if (block_of_record[r] != kNoIndex) continue;
      if (FateOf(records_[r], kEveryGroup) == AreaFate::kKept) return r;
      if (free == kNoIndex) free = r;
    }
    return free != kNoIndex ? free : candidates.front();
  }

  const AreaList& records_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_tag_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_upper_tag_, by_path_;
  std::unordered_map<std::string_view, std::size_t> by_desc_;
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
    std::size_t record = keys.Find(source.blocks[b], m.first_block);
    m.record_of_block[b] = record;
    if (record != kNoIndex && m.first_block[record] == kNoIndex) m.first_block[record] = b;
  }
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    if (m.record_of_block[b] != kNoIndex || !block.tag) continue;
    std::string_view tag = TrimEnd(*block.tag);
    for (std::size_t dot = tag.rfind('.');
         dot != std::string_view::npos && dot > 0 && m.record_of_block[b] == kNoIndex;
         dot = tag.rfind('.', dot - 1)) {
      const std::vector<std::size_t>* areas = keys.WithTag(tag.substr(0, dot));
      if (!areas) continue;
      for (std::size_t r : *areas) {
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

void MatchBlocks(LearnState& state) {
  const SourceText& source = state.source;
  const AreaList& records = state.records;
  Matching m = Match(source, records);
  state.common_of_record.assign(records.size(), kNoIndex);
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    std::size_t record = m.record_of_block[b];
    std::string what = block.tag ? std::string(TrimEnd(*block.tag)) : std::string("without a tag");
    if (record == kNoIndex) {
      bool keyed = block.tag || (block.path && !TrimEnd(*block.path).empty());
      state.listed.emplace_back(
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): %s; keep the block in a hand-kept file that "
                         "the main control file includes beside this one",
                         block.line_number, block.name, what,
                         keyed ? "no area of the FastEcho file has its tag or path"
                               : "it has no Tag or Path line, nor the description of one area "
                                 "of the FastEcho file, to find its area by"));
      continue;
    }
    if (m.first_block[record] != b) {
      state.listed.emplace_back(
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): a second block for the area of line %u; vostel "
                         "writes one block per area",
                         block.line_number, block.name, records[record].tag,
                         source.blocks[m.first_block[record]].line_number));
      continue;
    }
    state.common_of_record[record] = state.commons.size();
    CommonBlock common;
    common.block = b;
    common.record = record;
    AreaFate fate = FateOf(records[record], kEveryGroup);
    if (fate != AreaFate::kKept) common.trouble = FateReason(fate);
    state.commons.push_back(std::move(common));
  }
}

}  // namespace vostel
