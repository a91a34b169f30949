// The TSV form of the explanation, for scripts: one header row of field
// names, then one row per area, fields separated by tabs, values whole. A
// tab, line feed, carriage return or backslash inside a value is written as
// \t, \n, \r or \\; the warnings of a row are one field, one warning a line.
#pragma once

#include <string>

#include "explain/area_table.h"

namespace vostel {

std::string FormatTsv(const AreaTable& table);

// A value as a TSV field holds it.
std::string TsvEscaped(std::string_view value);

// One warning as the TSV form gives it: "<check> line <n>: <message>".
std::string WarningLine(const Warning& warning);

}  // namespace vostel
