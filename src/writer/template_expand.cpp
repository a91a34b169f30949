#include "writer/template_expand.h"

#include "driver/fatal.h"
#include "setup/keyword.h"

namespace vostel {
namespace {

constexpr std::string_view kTokens[] = {"access",  "tag",     "desc",    "areatype",
                                        "path",    "renmax",  "rendays", "storage",
                                        "",        "areanum", "|"};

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

std::string RenumValue(std::uint16_t v) { return v == 0xFFFF ? "0" : std::to_string(v); }

void AppendValue(unsigned token, const ExpandContext& c, std::string& out) {
  const AreaRec& a = c.area;
  switch (token) {
    case T_ACCESS: out += a.group < c.access.size() ? c.access[a.group] : std::string(); break;
    case T_TAG: out += a.tag; break;
    case T_DESC: out += a.desc; break;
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
    case T_PATH: out += a.path; break;
    case T_RENMAX: out += RenumValue(a.renmax); break;
    case T_RENDAYS: out += RenumValue(a.rendays); break;
    case T_STORAGE:
      if (a.storage == AS_MSG) {
        out += "*.msg";
      } else if (a.storage == AS_SQUISH) {
        out += "squish";
      } else {
        InternalError(1, "AS_XXX");
      }
      break;
    case T_PERCENT: out += '%'; break;
    case T_AREANUM: out += c.area_name; break;
    case T_BAR: out += '|'; break;
    default: InternalError(2, "T_XXX");
  }
}

// Walks `line`; with a context, builds the finished line in `out`.
void Walk(std::string_view line, const ExpandContext* context, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t pct = line.find('%', i);
    if (pct == std::string_view::npos) {
      if (context) out.append(line.substr(i));
      break;
    }
    if (context) out.append(line.substr(i, pct - i));
    std::size_t close = line.find('%', pct + 1);
    if (close == std::string_view::npos) FatalError("misplaced '%'");
    std::string_view name = line.substr(pct + 1, close - pct - 1);
    unsigned token = FindKeyword(name, kTokens);
    if (token == 0) FatalError("unknown token (%s)", line.substr(pct + 1));
    if (context) AppendValue(token, *context, out);
    i = close + 1;
  }
}

}  // namespace

std::span<const std::string_view> TemplateTokens() { return kTokens; }

void CheckTemplateLine(std::string_view line) {
  std::string unused;
  Walk(line, nullptr, unused);
}

std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context) {
  std::string out;
  Walk(line, &context, out);
  return out;
}

void ExpandTemplateLineInto(std::string_view line, const ExpandContext& context, std::string& out) {
  Walk(line, &context, out);
}

}  // namespace vostel
