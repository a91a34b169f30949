#include "learn/source_blocks.h"

#include "base/ascii_text.h"

namespace vostel {

SourceText ReadSourceBlocks(const ControlFile& file) {
  SourceText source;
  const ControlSequence<ControlLine> lines = file.lines();
  for (const ControlLine& line : lines) source.lf_ends = source.lf_ends || line.end == LineEnd::kLf;
  std::vector<bool> inside(lines.size(), false);
  const ControlSequence<MsgAreaBlock> blocks = file.blocks();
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
    std::size_t end = b + 1 < blocks.size() ? blocks[b + 1].first_line : lines.size();
    learned.lines.reserve(end > block.first_line ? end - block.first_line : 0);
    for (std::size_t l = block.first_line; l < end; ++l) {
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
