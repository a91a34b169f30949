// The JSON form of the explanation, for scripts: an object with the array
// "areas" (one object per row, the fields as keys, numbers as numbers and
// null where a row has none, the warnings as an array of objects) and, with
// a setup file, the array "idle_order_lines". One area per line. Bytes 128
// to 255 of the inputs' strings, whose code page the files do not say, are
// written as the characters U+0080 to U+00FF, one per byte.
#pragma once

#include <string>
#include <string_view>

#include "explain/area_table.h"

namespace vostel {

std::string FormatJson(const AreaTable& table);

// A JSON string literal, quotes included.
std::string JsonString(std::string_view bytes);

}  // namespace vostel
