// The fields of a row of the explanation, shared by the three output forms:
// their names, their order, and the text of their values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "explain/area_table.h"

namespace vostel {

enum class Field {
  kPos,
  kGroup,
  kTag,
  kStorage,
  kType,
  kRenmax,
  kRendays,
  kPath,
  kDesc,
  // With a setup file only:
  kKept,
  kLine,
  kOrder,
  kName,
  kNameLine,
  kException,
  kWarnings,
};

// The fields of the table's rows, in order.
std::span<const Field> FieldsOf(const AreaTable& table);
// The name of a field in the TSV header and as a JSON key.
std::string_view FieldName(Field field);
// Whether the field's values are numbers.
bool IsNumber(Field field);

// The value of a field as text; none for a number that the row does not have
// (the order line of an area that no line places). A string that the row
// does not have is empty. Not for kWarnings, which each form writes its own
// way.
std::optional<std::string> FieldValue(const AreaRow& row, Field field);

// The words of the storage types, the area types and the fates.
std::string StorageText(std::uint8_t storage);
std::string TypeText(std::uint8_t type);
std::string_view FateWord(AreaFate fate);

}  // namespace vostel
