// The state that learning a setup goes through, phase by phase: the blocks
// of the control file, the area records of the FastEcho file, which block is
// which area's, the groups' levels and forms, the order list and the
// exception lines. Each phase reads what the ones before it made and adds
// its own part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/area.h"
#include "base/limits.h"
#include "learn/source_blocks.h"
#include "learn/template_line_pool.h"

namespace vostel {

constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNoIndex32 = 0xFFFFFFFFu;

// A block whose area both files hold. Indexes are 32 bits: a control file
// is below 4 GiB, so its blocks and lines are fewer than 2^32, and so are
// the FastEcho file's records. Names and trouble texts, which few blocks
// need as strings of their own, are held in the state.
struct CommonBlock {
  std::uint32_t block = 0;
  std::uint32_t record = 0;
  std::uint32_t kept = kNoIndex32;  // index among the areas vostel keeps
  // Its lines as template lines: ids in the state's template_ids from
  // source_at on, one for each line of its block.
  std::uint32_t source_at = 0;
  std::uint32_t trouble = kNoIndex32;  // index into the state's troubles
  // Where named_by_tag: the number after the state's name_prefix that
  // makes its name.
  std::uint32_t name_number = 0;
  // Its MsgArea line names it by its tag, written as %tag%: the order list
  // gives it a name (NameOf), which no line writes.
  bool named_by_tag = false;
  bool named = false;  // the order list gives it a name: NameOf is "" until planned
  bool reproduced = false;
};
// One learned group: its blocks, level, template and tail.
struct LearnedGroup {
  std::vector<std::size_t> commons;  // indexes into the common blocks
  std::string access;                // "" when its blocks agree on none
  bool areatype_ok = true;           // no area of a type that %areatype% has no word for
  bool named_by_tag = false;         // most of its blocks are named by their tags
  std::vector<std::string> template_lines, tail_lines;
  std::vector<TemplateLineId> template_ids, tail_ids;  // the same lines in the pool
};

// An item of the listing at a line of the control file: its own text and a
// reason that many items end with, a fixed text of the program, held once.
struct ListedItem {
  std::uint64_t line = 0;
  std::string text;
  std::string_view shared_end;
};

struct LearnState {
  explicit LearnState(const SourceText& text) : source(text) {}

  const SourceText& source;
  AreaList records;  // every record of the FastEcho file
  std::vector<CommonBlock> commons;
  std::vector<std::size_t> common_of_record;  // kNoIndex for an area without a block
  std::deque<ListedItem> listed;              // grown without copies of what it holds
  std::vector<std::string_view> kept_tags;    // of the areas vostel keeps, in order
  std::array<LearnedGroup, kGroupCount> groups;
  std::array<std::string, kGroupCount> access;  // the level %access% writes per group
  std::vector<std::string> order_lines;
  std::vector<std::size_t> named;  // the commons that the order list names, in its order
  std::vector<std::string> exception_lines;
  TemplateLinePool template_pool;            // the blocks' lines as template lines
  std::vector<TemplateLineId> template_ids;  // of the grouped commons, a run each
  std::vector<std::string> troubles;         // why a common is not reproduced, where known
  std::string name_prefix;                   // of the names of commons named by their tags

  bool HasTrouble(const CommonBlock& common) const { return common.trouble != kNoIndex32; }
  const std::string& TroubleOf(const CommonBlock& common) const { return troubles[common.trouble]; }
  void SetTrouble(CommonBlock& common, std::string text) {
    if (common.trouble != kNoIndex32) {
      troubles[common.trouble] = std::move(text);
      return;
    }
    common.trouble = static_cast<std::uint32_t>(troubles.size());
    troubles.push_back(std::move(text));
  }
  // The name the order list gives a common; "" until planned.
  std::string NameOf(const CommonBlock& common) const {
    if (!common.named) return std::string();
    if (!common.named_by_tag) return std::string(BlockOf(common).name);
    std::string name = name_prefix;
    name.append(std::to_string(common.name_number));
    return name;
  }

  const SourceBlock& BlockOf(const CommonBlock& common) const {
    return source.blocks[common.block];
  }
  const AreaRec& AreaOf(const CommonBlock& common) const { return records[common.record]; }
  LineTexts LinesOf(const CommonBlock& common) const { return source.LinesOf(BlockOf(common)); }
  // A grouped common's lines as template lines.
  TemplateLineIds SourceOf(const CommonBlock& common) const {
    return TemplateLineIds(template_ids).subspan(common.source_at, BlockOf(common).line_count);
  }
  std::span<TemplateLineId> SourceIdsOf(const CommonBlock& common) {
    return std::span<TemplateLineId>(template_ids)
        .subspan(common.source_at, BlockOf(common).line_count);
  }
  // Lets go of the template lines, which only the forms and exceptions read.
  void ReleaseTemplateLines() {
    template_pool = TemplateLinePool();
    std::vector<TemplateLineId>().swap(template_ids);
  }
};

}  // namespace vostel
