// Area blocks worked out once for every area of their kind: the template and
// tail lines that an exception block's keys keep and the lines the block adds,
// each a run of literal bytes and values, written as parts or joined in one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "template/template_expand.h"
#include "writer/exceptions.h"

namespace vostel {

// What the keys of a block do to a template or tail line, as far as the
// line's text before its first token tells.
enum class LineFate { kKept, kDropped, kDepends };
LineFate FateOfLine(const PreparedBlock& block, const CompiledLine& line);

class BlockProgram {
  friend class ProgramParts;

 public:
  // None when some line's fate depends on the area, or a line holds a bad
  // token: such blocks are written line by line.
  static std::optional<BlockProgram> Build(const std::vector<CompiledLine>& templ,
                                           const PreparedBlock* block,
                                           const std::vector<CompiledLine>& tail);
  // The parts of Build: the template or tail lines that the block's keys
  // keep (all of them without a block), and the lines that the block adds.
  static std::optional<BlockProgram> OfLines(const std::vector<CompiledLine>& lines,
                                             const PreparedBlock* block);
  static std::optional<BlockProgram> OfAddedLines(const PreparedBlock& block);
  // This program, then `next`.
  void Append(const BlockProgram& next);

  // Whether running the program gives the bytes of writing the block line by
  // line for `area`: no value holds a line feed, and no token that the line by
  // line writing expands would end the run.
  bool Fits(const AreaRec& area) const;
  // The two halves of Fits: the area's strings hold no line feed, and no
  // token of the program's lines would end the run for its type or storage.
  static bool FitsText(const AreaRec& area);
  bool FitsValues(const AreaRec& area) const;
  // The most bytes that Run writes for the context.
  std::size_t Bound(const ExpandContext& context) const;
  // Writes the block, line ends included, at `at`, which has room for
  // Bound() bytes; the end.
  char* Run(const ExpandContext& context, char* at) const;
  // The memory that the program holds.
  std::size_t bytes() const { return literals_.size() + ops_.size() * sizeof(Op); }

 private:
  struct Op {
    std::uint32_t token;  // 0 for literal bytes
    std::uint32_t offset, length;
  };
  // Room for the bytes and runs of more lines, made at once.
  void Reserve(std::span<const CompiledLine* const> lines);
  void AddLiteral(std::string_view bytes, bool line_end);
  void AddLine(const CompiledLine& line);
  void NoteTokens(const CompiledLine& line);

  std::string literals_;
  std::vector<Op> ops_;
  std::size_t value_tokens_ = 0;
  std::size_t name_tokens_ = 0;
  bool expands_failing_ = false;  // a line expands the area type or the storage
};

// A kind of block written from parts that other kinds share: its template's
// kept lines, the lines its exception block adds, its tail's kept lines, each
// maybe absent (nothing to write). The same bytes as the one program that
// joins them.
class ProgramParts {
 public:
  ProgramParts() = default;
  ProgramParts(const BlockProgram* templ, const BlockProgram* own, const BlockProgram* tail)
      : parts_{templ, own, tail} {}

  bool Fits(const AreaRec& area) const;
  std::size_t Bound(const ExpandContext& context) const;
  char* Run(const ExpandContext& context, char* at) const;
  // The one program of the parts.
  BlockProgram Joined() const;

 private:
  std::array<const BlockProgram*, 3> parts_{};
};

}  // namespace vostel
