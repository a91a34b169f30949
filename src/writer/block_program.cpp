#include "writer/block_program.h"

#include <cstring>

#include "base/keyword.h"
#include "rt/words.h"

namespace vostel {
namespace {

// The text of a line before its first token, and whether that is the whole line.
std::string_view LiteralPrefix(const CompiledLine& line, bool& whole) {
  whole = true;
  std::string_view prefix;
  for (const CompiledLine::Piece& piece : line.pieces()) {
    if (piece.token != 0) {
      whole = false;
      break;
    }
    prefix = std::string_view(line.text()).substr(0, piece.offset + piece.length);
  }
  return prefix;
}

bool HasLineFeed(std::string_view s) { return s.find('\n') != std::string_view::npos; }

}  // namespace

LineFate FateOfLine(const PreparedBlock& block, const CompiledLine& line) {
  if (line.error()) return LineFate::kDepends;
  bool whole = false;
  std::string_view prefix = LiteralPrefix(line, whole);
  // The keys in entry order, as the filter takes them: a key without a token
  // matches when it is a leading part of the line, white space left out.
  for (std::size_t e : block.keyed) {
    const PreparedEntry& entry = block.entries[e];
    if (entry.key_with_tokens) return LineFate::kDepends;
    std::size_t l = 0;
    bool matched = true;
    for (char k : entry.squeezed_key) {
      while (l < prefix.size() && IsWordDelimiter(prefix[l])) ++l;
      if (l == prefix.size() && !whole) return LineFate::kDepends;  // a value decides
      if (l == prefix.size() || k != AsciiUpper(prefix[l])) {
        matched = false;
        break;
      }
      ++l;
    }
    if (matched) return LineFate::kDropped;
  }
  return LineFate::kKept;
}

std::optional<BlockProgram> BlockProgram::Build(const std::vector<CompiledLine>& templ,
                                                const PreparedBlock* block,
                                                const std::vector<CompiledLine>& tail) {
  BlockProgram program;
  auto add_filtered = [&](const std::vector<CompiledLine>& lines) {
    for (const CompiledLine& line : lines) {
      LineFate fate = block ? FateOfLine(*block, line) : LineFate::kKept;
      if (fate == LineFate::kDepends || line.error()) return false;
      // A dropped line is still expanded before the filter sees it.
      program.NoteTokens(line);
      if (fate == LineFate::kKept) program.AddLine(line);
    }
    return true;
  };
  if (!add_filtered(templ)) return std::nullopt;
  if (block) {
    for (const PreparedEntry& entry : block->entries) {
      if (!entry.added) continue;
      if (entry.added->error()) return std::nullopt;
      program.NoteTokens(*entry.added);
      program.AddLine(*entry.added);
    }
  }
  if (!add_filtered(tail)) return std::nullopt;
  return program;
}

void BlockProgram::AddLiteral(std::string_view bytes, bool line_end) {
  // A line feed of the text reaches the file as CR LF.
  std::size_t start = literals_.size();
  for (char c : bytes) {
    if (c == '\n') literals_.push_back('\r');
    literals_.push_back(c);
  }
  if (line_end) literals_.append("\r\n");
  auto length = static_cast<std::uint32_t>(literals_.size() - start);
  if (length == 0) return;
  if (!ops_.empty() && ops_.back().token == 0) {
    ops_.back().length += length;
  } else {
    ops_.push_back(Op{0, static_cast<std::uint32_t>(start), length});
  }
}

void BlockProgram::AddLine(const CompiledLine& line) {
  for (const CompiledLine::Piece& piece : line.pieces()) {
    if (piece.token == 0) {
      AddLiteral(std::string_view(line.text()).substr(piece.offset, piece.length), false);
      continue;
    }
    ops_.push_back(Op{piece.token, 0, 0});
    if (IsAreaNameToken(piece.token)) {
      ++name_tokens_;
    } else {
      ++value_tokens_;
    }
  }
  AddLiteral("", true);
}

void BlockProgram::NoteTokens(const CompiledLine& line) {
  for (const CompiledLine::Piece& piece : line.pieces()) {
    if (TokenCanFail(piece.token)) expands_failing_ = true;
  }
}

bool BlockProgram::Fits(const AreaRec& area) const {
  if (HasLineFeed(area.tag) || HasLineFeed(area.path) || HasLineFeed(area.desc)) return false;
  // An area whose type or storage has no word is written line by line, which
  // ends the run where the line by line writing does.
  return !expands_failing_ ||
         (area.type <= AT_MATRIX_LAST && (area.storage == AS_MSG || area.storage == AS_SQUISH));
}

std::size_t BlockProgram::Bound(const ExpandContext& context) const {
  return literals_.size() + value_tokens_ * ValueBound(context) +
         name_tokens_ * context.area_name.size();
}

char* BlockProgram::Run(const ExpandContext& context, char* at) const {
  const char* literals = literals_.data();
  for (const Op& op : ops_) {
    if (op.token == 0) {
      std::memcpy(at, literals + op.offset, op.length);
      at += op.length;
    } else {
      at = ExpandTokenTo(op.token, context, at);
    }
  }
  return at;
}

}  // namespace vostel
