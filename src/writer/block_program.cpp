#include "writer/block_program.h"

#include <cstring>
#include <span>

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

void BlockProgram::Reserve(std::span<const CompiledLine* const> lines) {
  // Each line's text and its line end, in one run of literal bytes and a
  // run for each piece (a line feed of the text takes a byte more, which the
  // string makes room for itself).
  std::size_t bytes = 0, ops = 0;
  for (const CompiledLine* line : lines) {
    bytes += line->text().size() + 2;
    ops += line->pieces().size() + 1;
  }
  literals_.reserve(literals_.size() + bytes);
  ops_.reserve(ops_.size() + ops);
}

std::optional<BlockProgram> BlockProgram::OfLines(const std::vector<CompiledLine>& lines,
                                                  const PreparedBlock* block) {
  BlockProgram program;
  std::vector<const CompiledLine*> all;
  all.reserve(lines.size());
  for (const CompiledLine& line : lines) all.push_back(&line);
  program.Reserve(all);
  for (const CompiledLine& line : lines) {
    LineFate fate = block ? FateOfLine(*block, line) : LineFate::kKept;
    if (fate == LineFate::kDepends || line.error()) return std::nullopt;
    // A dropped line is still expanded before the filter sees it.
    program.NoteTokens(line);
    if (fate == LineFate::kKept) program.AddLine(line);
  }
  return program;
}

std::optional<BlockProgram> BlockProgram::OfAddedLines(const PreparedBlock& block) {
  BlockProgram program;
  std::vector<const CompiledLine*> added;
  added.reserve(block.entries.size());
  for (const PreparedEntry& entry : block.entries) {
    if (entry.added) added.push_back(&*entry.added);
  }
  program.Reserve(added);
  for (const PreparedEntry& entry : block.entries) {
    if (!entry.added) continue;
    if (entry.added->error()) return std::nullopt;
    program.NoteTokens(*entry.added);
    program.AddLine(*entry.added);
  }
  return program;
}

std::optional<BlockProgram> BlockProgram::Build(const std::vector<CompiledLine>& templ,
                                                const PreparedBlock* block,
                                                const std::vector<CompiledLine>& tail) {
  std::optional<BlockProgram> program = OfLines(templ, block);
  if (!program) return std::nullopt;
  if (block) {
    std::optional<BlockProgram> added = OfAddedLines(*block);
    if (!added) return std::nullopt;
    program->Append(*added);
  }
  std::optional<BlockProgram> kept = OfLines(tail, block);
  if (!kept) return std::nullopt;
  program->Append(*kept);
  return program;
}

void BlockProgram::Append(const BlockProgram& next) {
  const auto shift = static_cast<std::uint32_t>(literals_.size());
  ops_.reserve(ops_.size() + next.ops_.size());
  literals_ += next.literals_;
  for (Op op : next.ops_) {
    if (op.token == 0) {
      op.offset += shift;
      // Literal bytes that follow literal bytes are one run.
      if (!ops_.empty() && ops_.back().token == 0) {
        ops_.back().length += op.length;
        continue;
      }
    }
    ops_.push_back(op);
  }
  value_tokens_ += next.value_tokens_;
  name_tokens_ += next.name_tokens_;
  expands_failing_ = expands_failing_ || next.expands_failing_;
}

void BlockProgram::AddLiteral(std::string_view bytes, bool line_end) {
  // A line feed of the text reaches the file as CR LF: the bytes between
  // line feeds are appended whole.
  std::size_t start = literals_.size();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t feed = bytes.find('\n', at);
    if (feed == std::string_view::npos) {
      literals_.append(bytes.substr(at));
      break;
    }
    literals_.append(bytes.substr(at, feed - at)).append("\r\n");
    at = feed + 1;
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

bool BlockProgram::Fits(const AreaRec& area) const { return FitsText(area) && FitsValues(area); }

bool BlockProgram::FitsText(const AreaRec& area) {
  return !HasLineFeed(area.tag) && !HasLineFeed(area.path) && !HasLineFeed(area.desc);
}

bool BlockProgram::FitsValues(const AreaRec& area) const {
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

bool ProgramParts::Fits(const AreaRec& area) const {
  if (!BlockProgram::FitsText(area)) return false;
  for (const BlockProgram* part : parts_) {
    if (part && !part->FitsValues(area)) return false;
  }
  return true;
}

std::size_t ProgramParts::Bound(const ExpandContext& context) const {
  std::size_t bound = 0;
  for (const BlockProgram* part : parts_) bound += part ? part->Bound(context) : 0;
  return bound;
}

char* ProgramParts::Run(const ExpandContext& context, char* at) const {
  for (const BlockProgram* part : parts_) {
    if (part) at = part->Run(context, at);
  }
  return at;
}

BlockProgram ProgramParts::Joined() const {
  BlockProgram joined;
  std::size_t bytes = 0;
  for (const BlockProgram* part : parts_) bytes += part ? part->literals_.size() : 0;
  joined.literals_.reserve(bytes);
  for (const BlockProgram* part : parts_) {
    if (part) joined.Append(*part);
  }
  return joined;
}

}  // namespace vostel
