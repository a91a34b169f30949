/*
 * Turns template lines with %token% placeholders into output text for one area. CompiledLine
 * splits a line once into literal and token pieces, and ExpandInto then walks those pieces, taking
 * values from the ExpandContext it is given. A syntax error is stored while splitting and thrown
 * only by CheckTemplateLine or at the end of an expansion.
 */
#include "writer/template_expand.h"

#include <charconv>

#include "driver/fatal.h"
#include "setup/keyword.h"

namespace vostel {
namespace {

// The order is tied to Token: an entry's position counted from 1 is its enum value, so "areanum",
// the tenth, is T_AREANUM. Add or move entries in both together; 0 stays free for literal text and
// unknown words.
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

// A renumbering limit: decimal, with 65535 (no limit in the file) written as 0.
void AppendRenumValue(std::uint16_t v, std::string& out) {
  // Five digits at most (65534), so the conversion always fits; no terminator is written, hence
  // the length taken from the end pointer.
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, v == 0xFFFF ? 0 : v).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendValue(unsigned token, const ExpandContext& c, std::string& out) {
  const AreaRec& a = c.area;
  switch (token) {
    case T_ACCESS:
      // A group beyond the access list adds nothing and raises no error.
      if (a.group < c.access.size()) out += c.access[a.group];
      break;
    case T_TAG:
      out += a.tag.view();
      break;
    case T_DESC:
      out += a.desc.view();
      break;
    case T_AREATYPE:
      if (a.type == AT_ECHOMAIL) {
        out += "echomail";
      } else if (a.type == AT_NETMAIL) {
        out += "netmail";
      } else if (a.type >= AT_MATRIX && a.type <= AT_MATRIX_LAST) {
        out += "matrix";
      } else {
        InternalError(3, "AT_XXX");
      }
      break;
    case T_PATH:
      out += a.path.view();
      break;
    case T_RENMAX:
      AppendRenumValue(a.renmax, out);
      break;
    case T_RENDAYS:
      AppendRenumValue(a.rendays, out);
      break;
    case T_STORAGE:
      if (a.storage == AS_MSG) {
        out += "*.msg";
      } else if (a.storage == AS_SQUISH) {
        out += "squish";
      } else {
        InternalError(1, "AS_XXX");
      }
      break;
    case T_PERCENT:
      out += '%';
      break;
    case T_AREANUM:
      out += c.area_name;
      break;
    case T_BAR:
      out += '|';
      break;
    default:
      InternalError(2, "T_XXX");
  }
}

}  // namespace

std::span<const std::string_view> TemplateTokens() { return kTokens; }

// For "%areanum% %tag%" the pieces are {10, 0, 9}, {0, 9, 1} and {2, 10, 5}: token, offset,
// length. Splitting stops at the first error, keeping the pieces before it.
CompiledLine::CompiledLine(std::string_view line) : text_(line) {
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t pct = line.find('%', i);
    if (pct == std::string_view::npos) {
      pieces_.push_back(Piece{0, i, line.size() - i});
      break;
    }
    if (pct > i) pieces_.push_back(Piece{0, i, pct - i});
    std::size_t close = line.find('%', pct + 1);
    if (close == std::string_view::npos) {
      error_ = FormatToBuffer("misplaced '%'");
      break;
    }
    unsigned token = FindKeyword(line.substr(pct + 1, close - pct - 1), kTokens);
    if (token == 0) {
      error_ = FormatToBuffer("unknown token (%s)", line.substr(pct + 1));
      break;
    }
    pieces_.push_back(Piece{token, pct, close + 1 - pct});
    i = close + 1;
  }
}

void CompiledLine::ExpandInto(const ExpandContext& context, std::string& out) const {
  out.clear();
  for (const Piece& piece : pieces_) {
    if (piece.token == 0) {
      out.append(text_.data() + piece.offset, piece.length);
    } else {
      AppendValue(piece.token, context, out);
    }
  }
  // Thrown last, so `out` already holds the expansion of everything before the faulty spot.
  if (error_) throw Fatal(*error_);
}

// Checks syntax alone; an area type or storage that has no word shows up only when a line is
// expanded.
void CheckTemplateLine(std::string_view line) {
  CompiledLine compiled(line);
  if (compiled.error()) throw Fatal(*compiled.error());
}

std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context) {
  std::string out;
  CompiledLine(line).ExpandInto(context, out);
  return out;
}

}  // namespace vostel
