#include "learn/source_blocks.h"

#include "base/ascii_text.h"

namespace vostel {
namespace {

// The empty lines that stand before every block's MsgArea line where the
// file begins with nothing else: they are each block's first lines, as a
// template that begins with empty lines writes them.
std::size_t LeadingEmptyLines(const ControlSequence<ControlLine>& lines,
                              const ControlSequence<MsgAreaBlock>& blocks) {
  if (blocks.size() == 0) return 0;
  std::size_t lead = blocks[0].first_line;
  for (std::size_t l = 0; l < lead; ++l) {
    if (!lines[l].text.empty()) return 0;
  }
  for (std::size_t b = 1; b < blocks.size() && lead != 0; ++b) {
    std::size_t empty = 0;
    std::size_t first = blocks[b].first_line;
    while (empty < lead && first - empty > blocks[b - 1].first_line + 1 &&
           lines[first - empty - 1].text.empty()) {
      ++empty;
    }
    lead = empty;
  }
  return lead;
}

}  // namespace

SourceText ReadSourceBlocks(const ControlFile& file) {
  SourceText source;
  const ControlSequence<ControlLine> lines = file.lines();
  for (const ControlLine& line : lines) source.lf_ends = source.lf_ends || line.end == LineEnd::kLf;
  std::vector<bool> inside(lines.size(), false);
  const ControlSequence<MsgAreaBlock> blocks = file.blocks();
  const std::size_t lead = LeadingEmptyLines(lines, blocks);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const MsgAreaBlock& block = blocks[b];
    SourceBlock learned;
    learned.name = block.name_word;
    learned.line_number = lines[block.first_line].number;
    if (block.tag) learned.tag = block.tag->text;
    if (block.path) learned.path = block.path->text;
    if (block.desc) learned.desc = block.desc->text;
    // The lines up to the next MsgArea line are the area's part of the file:
    // vostel writes them from its template, exceptions and tail.
    std::size_t begin = block.first_line - lead;
    std::size_t end = b + 1 < blocks.size() ? blocks[b + 1].first_line - lead : lines.size();
    learned.lines.reserve(end > begin ? end - begin : 0);
    for (std::size_t l = begin; l < end; ++l) {
      learned.lines.push_back(lines[l].text);
      inside[l] = true;
    }
    source.blocks.push_back(std::move(learned));
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (inside[l] || IsBlankText(lines[l].text)) continue;
    if (!source.outside.empty() && source.outside.back().last + 1 == lines[l].number) {
      source.outside.back().last = lines[l].number;
    } else {
      source.outside.push_back(OutsideText{lines[l].number, lines[l].number, lines[l].text});
    }
  }
  return source;
}

}  // namespace vostel
