// The blocks of a control file as learning sees them: each MsgArea block as
// the Maximus compiler reads it, with its physical lines as they stand up to
// the next MsgArea line (what follows its End included: vostel writes it
// from the tail or an exception), the values it keeps of Tag and Path, and
// the text before the first block, which vostel does not write.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "maximus/control_file.h"

namespace vostel {

// A value of a block's line, as a place in the file's bytes; none where
// the block has no such line.
struct BlockText {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t offset = kNone;
  std::uint32_t size = 0;
};

// What learning keeps of a block, in 56 bytes: a control file is below
// 4 GiB, so places and line numbers in it fit in 32 bits.
struct SourceBlock {
  std::string_view name;         // the MsgArea line's second word as written
  std::uint32_t first_line = 0;  // index of its first line (SourceText::LinesOf)
  std::uint32_t line_count = 0;
  std::uint32_t line_number = 0;  // of its MsgArea line
  BlockText tag, path, desc;      // the compiler's values
};

// Lines before the first block that hold more than blanks, one run at a
// time.
struct OutsideText {
  std::uint64_t first = 0, last = 0;  // line numbers
  std::string_view text;              // the first line of the run
};

// The texts of a run of a control file's lines, without line ends, each
// made from the file's own line offsets when read.
class LineTexts {
 public:
  LineTexts(const ControlFile& file, std::size_t first, std::size_t count)
      : lines_(file.lines()), first_(first), count_(count) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](std::size_t i) const { return lines_[first_ + i].text; }

  class iterator {
   public:
    iterator(const LineTexts* texts, std::size_t i) : texts_(texts), i_(i) {}
    std::string_view operator*() const { return (*texts_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    const LineTexts* texts_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  ControlSequence<ControlLine> lines_;
  std::size_t first_, count_;
};

// The blocks of a control file, with views into it: it must outlive them.
struct SourceText {
  SourceText() = default;
  SourceText(SourceText&&) noexcept = default;
  SourceText& operator=(SourceText&&) noexcept = default;
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;

  std::vector<SourceBlock> blocks;
  std::vector<OutsideText> outside;
  bool lf_ends = false;    // some line ends in LF alone
  std::string_view bytes;  // the whole file
  const ControlFile* file = nullptr;

  // The texts of a block's lines, up to the next block's.
  LineTexts LinesOf(const SourceBlock& block) const {
    return LineTexts(*file, block.first_line, block.line_count);
  }
  std::optional<std::string_view> TextOf(BlockText text) const {
    if (text.offset == BlockText::kNone) return std::nullopt;
    return bytes.substr(text.offset, text.size);
  }
};

// The blocks of `file` in file order; views into it.
SourceText ReadSourceBlocks(const ControlFile& file);

}  // namespace vostel
