// The state that learning a setup goes through, phase by phase: the blocks
// of the control file, the area records of the FastEcho file, which block is
// which area's, the groups' levels and forms, the order list and the
// exception lines. Each phase reads what the ones before it made and adds
// its own part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// A block whose area both files hold.
struct CommonBlock {
  std::size_t block = 0;
  std::size_t record = 0;
  std::size_t kept = kNoIndex;  // index among the areas vostel keeps
  std::optional<std::string> trouble;
  // Its lines as template lines: ids in the state's template_ids from
  // source_at on, one for each line of its block.
  std::size_t source_at = 0;
  // Its MsgArea line names it by its tag, written as %tag%: the order list
  // gives it `name`, which no line writes.
  bool named_by_tag = false;
  std::string name;  // the name the order list gives it; "" until planned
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

struct LearnState {
  explicit LearnState(const SourceText& text) : source(text) {}

  const SourceText& source;
  AreaList records;  // every record of the FastEcho file
  std::vector<CommonBlock> commons;
  std::vector<std::size_t> common_of_record;  // kNoIndex for an area without a block
  std::vector<std::pair<std::uint64_t, std::string>> listed;  // line number, text
  std::vector<std::string_view> kept_tags;                    // of the areas vostel keeps, in order
  std::array<LearnedGroup, kGroupCount> groups;
  std::array<std::string, kGroupCount> access;  // the level %access% writes per group
  std::vector<std::string> order_lines;
  std::vector<std::size_t> named;  // the commons that the order list names, in its order
  std::vector<std::string> exception_lines;
  TemplateLinePool template_pool;            // the blocks' lines as template lines
  std::vector<TemplateLineId> template_ids;  // of the grouped commons, a run each

  const SourceBlock& BlockOf(const CommonBlock& common) const {
    return source.blocks[common.block];
  }
  const AreaRec& AreaOf(const CommonBlock& common) const { return records[common.record]; }
  // A grouped common's lines as template lines.
  TemplateLineIds SourceOf(const CommonBlock& common) const {
    return TemplateLineIds(template_ids).subspan(common.source_at, BlockOf(common).lines.size());
  }
  std::span<TemplateLineId> SourceIdsOf(const CommonBlock& common) {
    return std::span<TemplateLineId>(template_ids)
        .subspan(common.source_at, BlockOf(common).lines.size());
  }
  // Lets go of the template lines, which only the forms and exceptions read.
  void ReleaseTemplateLines() {
    template_pool = TemplateLinePool();
    std::vector<TemplateLineId>().swap(template_ids);
  }
};

}  // namespace vostel
