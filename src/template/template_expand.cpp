#include "template/template_expand.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/fatal.h"
#include "base/keyword.h"
#include "template/token_values.h"

namespace vostel {
namespace {

// A word's place here, counted from one, is its Token value: "areatype" is fourth and T_AREATYPE
// is 4. Both lists must change together; 0 stays free for literal runs and unknown words.
constexpr std::string_view kTokens[] = {"access",  "tag",     "desc", "areatype", "path", "renmax",
                                        "rendays", "storage", "",     "areanum",  "|"};

enum Token : unsigned {
  T_ACCESS = 1,
  T_TAG,
  T_DESC,
  T_AREATYPE,
  T_PATH,
  T_RENMAX,
  T_RENDAYS,
  T_STORAGE,
  T_PERCENT,
  T_AREANUM,
  T_BAR,
};

// Where expanded bytes go: a string, or a buffer known to have room.
struct RawOut {
  // Moves past each write; no end is kept, so the room must be reserved beforehand.
  char* at;
  void append(const char* bytes, std::size_t n) {
    if (n == 0) return;  // an empty value may have no bytes at all
    std::memcpy(at, bytes, n);
    at += n;
  }
};

template <typename Out>
void Put(Out& out, std::string_view text) {
  out.append(text.data(), text.size());
}

// Where expanded bytes are compared with a text, from its start on.
struct ComparingOut {
  std::string_view rest;  // what the bytes so far have not matched
  bool same = true;
  void append(const char* bytes, std::size_t n) {
    if (!same) return;
    same = rest.substr(0, n) == std::string_view(bytes, n);
    if (same) rest.remove_prefix(n);
  }
};

// A renumbering limit, decimal.
template <typename Out>
void PutRenumValue(Out& out, std::uint16_t v) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, RenumWritten(v)).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

template <typename Out>
void PutValue(Out& out, unsigned token, const ExpandContext& c) {
  const AreaRec& a = c.area;
  switch (token) {
    case T_ACCESS:
      if (a.group < c.access.size()) Put(out, c.access[a.group]);
      break;
    case T_TAG:
      Put(out, a.tag);
      break;
    case T_DESC:
      Put(out, a.desc);
      break;
    case T_AREATYPE:
      if (AreaTypeWord(a.type).empty()) InternalError(3, "AT_XXX");
      Put(out, AreaTypeWord(a.type));
      break;
    case T_PATH:
      Put(out, a.path);
      break;
    case T_RENMAX:
      PutRenumValue(out, a.renmax);
      break;
    case T_RENDAYS:
      PutRenumValue(out, a.rendays);
      break;
    case T_STORAGE:
      if (StorageWord(a.storage).empty()) InternalError(1, "AS_XXX");
      Put(out, StorageWord(a.storage));
      break;
    case T_PERCENT:
      Put(out, "%");
      break;
    case T_AREANUM:
      Put(out, c.area_name);
      break;
    case T_BAR:
      Put(out, "|");
      break;
    default:
      InternalError(2, "T_XXX");
  }
}

// Every value but the strings of the area, the area name and the access level
// has at most this many bytes.
constexpr std::size_t kValueMax = 63;

// Pieces hold offsets, not pointers, so `text` must be the string they were cut from.
template <typename Out>
void PutPieces(Out& out, const std::string& text, const auto& pieces,
               const ExpandContext& context) {
  for (const auto& piece : pieces) {
    if (piece.token == 0) {
      out.append(text.data() + piece.offset, piece.length);
    } else {
      PutValue(out, piece.token, context);
    }
  }
}

}  // namespace

CompiledLine::CompiledLine(std::string_view line) { Assign(line); }

namespace {

// Splits `line` into literal runs and tokens, calling piece(token, offset,
// length) for each in order (token 0 for a run of literal bytes); the
// message of the first unmatched or unknown token, which ends the pieces.
template <typename PieceFn>
std::optional<std::string> SplitLine(std::string_view line, PieceFn&& piece) {
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t pct = line.find('%', i);
    if (pct == std::string_view::npos) {
      piece(0u, i, line.size() - i);
      break;
    }
    if (pct > i) piece(0u, i, pct - i);
    std::size_t close = line.find('%', pct + 1);
    if (close == std::string_view::npos) return FormatToBuffer("misplaced '%'");
    unsigned token = FindKeyword(line.substr(pct + 1, close - pct - 1), kTokens);
    if (token == 0) return FormatToBuffer("unknown token (%s)", line.substr(pct + 1));
    piece(token, pct, close + 1 - pct);
    i = close + 1;
  }
  return std::nullopt;
}

}  // namespace

void CompiledLine::Assign(std::string_view line) {
  text_.assign(line);
  pieces_.clear();
  literal_bytes_ = 0;
  value_tokens_ = 0;
  name_tokens_ = 0;
  // Offsets into a setup line (at most 1,023 bytes) or a mask's text.
  error_ = SplitLine(line, [&](unsigned token, std::size_t offset, std::size_t length) {
    pieces_.push_back(
        Piece{token, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
    if (token == 0) {
      literal_bytes_ += length;
    } else if (token == T_AREANUM) {
      ++name_tokens_;
    } else {
      ++value_tokens_;
    }
  });
}

// On a bad token `out` is left holding the text expanded before it.
void CompiledLine::ExpandInto(const ExpandContext& context, std::string& out) const {
  out.clear();
  PutPieces(out, text_, pieces_, context);
  if (error_) throw Fatal(*error_);
}

// For "a%tag%%areanum%" with short area strings and the name "A10" this is 1 + 1 * 63 + 3 = 67. It
// may exceed the real length but never falls below it.
std::size_t CompiledLine::Bound(const ExpandContext& context) const {
  return literal_bytes_ + value_tokens_ * ValueBound(context) +
         name_tokens_ * context.area_name.size();
}

char* CompiledLine::ExpandTo(const ExpandContext& context, char* room) const {
  RawOut out{room};
  PutPieces(out, text_, pieces_, context);
  if (error_) throw Fatal(*error_);
  return out.at;
}

// One bound serves every value token, so the longest string counts even if the line never uses it.
// A new value longer than kValueMax must be added here.
std::size_t ValueBound(const ExpandContext& context) {
  const AreaRec& a = context.area;
  std::size_t value_max = std::max({kValueMax, a.tag.size(), a.path.size(), a.desc.size()});
  if (a.group < context.access.size()) {
    value_max = std::max(value_max, context.access[a.group].size());
  }
  return value_max;
}

bool IsAreaNameToken(unsigned token) { return token == T_AREANUM; }

// Must agree with the cases of PutValue that raise an internal error for a listed token.
bool TokenCanFail(unsigned token) { return token == T_AREATYPE || token == T_STORAGE; }

char* ExpandTokenTo(unsigned token, const ExpandContext& context, char* at) {
  RawOut out{at};
  PutValue(out, token, context);
  return out.at;
}

// Needs no area, so a line passes here even if a later area has a type without a word.
void CheckTemplateLine(std::string_view line) {
  CompiledLine compiled(line);
  if (compiled.error()) throw Fatal(*compiled.error());
}

namespace {

// Expands `line` into `out` as it is split, without the pieces of a compiled
// line: the pieces before a bad token are put before its message ends the run.
template <typename Out>
void ExpandAsSplit(Out& out, std::string_view line, const ExpandContext& context) {
  const std::optional<std::string> error =
      SplitLine(line, [&](unsigned token, std::size_t offset, std::size_t length) {
        if (token == 0) {
          out.append(line.data() + offset, length);
        } else {
          PutValue(out, token, context);
        }
      });
  if (error) throw Fatal(*error);
}

}  // namespace

std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context) {
  std::string out;
  out.reserve(line.size());
  ExpandAsSplit(out, line, context);
  return out;
}

bool ExpandsTo(std::string_view line, const ExpandContext& context, std::string_view text) {
  // Expanded to the end: a bad token ends the run however the bytes before
  // it compare.
  ComparingOut out{text};
  ExpandAsSplit(out, line, context);
  return out.same && out.rest.empty();
}

}  // namespace vostel
