#include "learn/source_blocks.h"

#include "base/ascii_text.h"

namespace vostel {
namespace {

// The empty lines that stand before every block's MsgArea line where the
// file begins with nothing else: they are each block's first lines, as a
// template that begins with empty lines writes them. `first_lines` are the
// blocks' MsgArea lines.
std::size_t LeadingEmptyLines(const ControlSequence<ControlLine>& lines,
                              const std::vector<std::size_t>& first_lines) {
  if (first_lines.empty()) return 0;
  std::size_t lead = first_lines[0];
  for (std::size_t l = 0; l < lead; ++l) {
    if (!lines[l].text.empty()) return 0;
  }
  for (std::size_t b = 1; b < first_lines.size() && lead != 0; ++b) {
    std::size_t empty = 0;
    std::size_t first = first_lines[b];
    while (empty < lead && first - empty > first_lines[b - 1] + 1 &&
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
  source.bytes = file.bytes();
  source.file = &file;
  const ControlSequence<ControlLine> lines = file.lines();
  for (const ControlLine& line : lines) source.lf_ends = source.lf_ends || line.end == LineEnd::kLf;
  // A value of the block's as a place in the file's bytes (an empty value
  // may be a view of nothing).
  auto text_of = [&source](const std::optional<BlockValue>& value) {
    BlockText text;
    if (value) text.offset = 0;
    if (value && !value->text.empty()) {
      text.offset = static_cast<std::uint32_t>(value->text.data() - source.bytes.data());
      text.size = static_cast<std::uint32_t>(value->text.size());
    }
    return text;
  };
  // Each block worked out once: what learning keeps of it, and its MsgArea
  // line, which the spans of lines are made from.
  const ControlSequence<MsgAreaBlock> blocks = file.blocks();
  std::vector<std::size_t> first_lines;
  first_lines.reserve(blocks.size());
  source.blocks.reserve(blocks.size());
  for (const MsgAreaBlock& block : blocks) {
    SourceBlock& learned = source.blocks.emplace_back();
    learned.name = block.name_word;
    learned.line_number = static_cast<std::uint32_t>(lines[block.first_line].number);
    learned.tag = text_of(block.tag);
    learned.path = text_of(block.path);
    learned.desc = text_of(block.desc);
    first_lines.push_back(block.first_line);
  }
  // The lines up to the next MsgArea line are the area's part of the file:
  // vostel writes them from its template, exceptions and tail. The blocks'
  // parts follow one another to the end of the file.
  const std::size_t lead = LeadingEmptyLines(lines, first_lines);
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    std::size_t begin = first_lines[b] - lead;
    std::size_t end = b + 1 < first_lines.size() ? first_lines[b + 1] - lead : lines.size();
    source.blocks[b].first_line = static_cast<std::uint32_t>(begin);
    source.blocks[b].line_count = static_cast<std::uint32_t>(end - begin);
  }
  const std::size_t before_blocks = first_lines.empty() ? lines.size() : first_lines[0] - lead;
  for (std::size_t l = 0; l < before_blocks; ++l) {
    std::string_view text = lines[l].text;
    if (IsBlankText(text)) continue;
    std::uint64_t number = lines[l].number;
    if (!source.outside.empty() && source.outside.back().last + 1 == number) {
      source.outside.back().last = number;
    } else {
      source.outside.push_back(OutsideText{number, number, text});
    }
  }
  return source;
}

}  // namespace vostel
