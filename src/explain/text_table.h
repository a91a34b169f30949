// The text form of the explanation, for people: the rows as aligned
// columns, then the order lines that place no area and the warnings, each
// with its area. With a width the table fits it: long values are shortened
// with ">" at their end, and when even that is not enough, columns of the
// FastEcho fields are left out; a note after the table says so.
#pragma once

#include <optional>
#include <string>

#include "explain/area_table.h"

namespace vostel {

// The mark at the end of a shortened value.
inline constexpr char kShortenedMark = '>';

// `width` none or 0: no limit.
std::string FormatText(const AreaTable& table, std::optional<unsigned> width);

// A value as the text form shows it: control characters as \t, \n, \r or
// \xNN.
std::string ShownText(std::string_view value);
// A text that a finding quotes, as the text form shows it: as ShownText,
// and bytes of 128 or more as \xNN (a UTF-8 byte-order mark is \xEF\xBB\xBF).
std::string ShownQuote(std::string_view value);

}  // namespace vostel
