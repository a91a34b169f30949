// A control-file line as a template line: where a statement holds one of the
// area's values (the MsgArea line its name, or its tag where the name is
// none, Tag its tag, Desc its
// description, Path its path, ACS its group's level, Style its storage and
// type, Renum its limits), the value becomes its token; the rest stays
// literal, "%" doubled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/area.h"

namespace vostel {

// What the tokens would write for one area.
struct AreaValues {
  std::string_view tag, desc, path, name, access;
  std::string_view storage, areatype;  // "" when the token has no word
  std::string renmax, rendays;
};

AreaValues ValuesOf(const AreaRec& area, std::string_view name, std::string_view access);

// The template line that writes `line` for the area.
std::string TemplateLineFor(std::string_view line, const AreaValues& values);

// Which of the values a template line was made from, one bit for each: the
// line gives the same template line for any values alike in those.
using ValueUses = unsigned;

// TemplateLineFor into `out`, in the room it has; the values it was made
// from.
ValueUses TemplateLineInto(std::string_view line, const AreaValues& values, std::string& out);

// Whether `a` and `b` are alike in the values `uses` names.
bool SameValues(ValueUses uses, const AreaValues& a, const AreaValues& b);

// The word after ACS on an ACS line, when it stands alone there (nothing but
// blanks or a ";" comment after it).
std::optional<std::string_view> AcsWord(std::string_view line);

// The first word of a line ("" when none): blanks and tabs part words.
std::string_view FirstWord(std::string_view line);

}  // namespace vostel
