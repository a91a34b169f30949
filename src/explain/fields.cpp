/*
 * Turns one row of the area table into named text values. An output form asks FieldsOf which
 * fields a table has, takes each name from FieldName, and calls FieldValue per row and field, with
 * IsNumber telling whether the text is a number. The functions keep no state and may be called in
 * any order. A new field needs an entry in kAllFields and a case in FieldName and FieldValue, and
 * a place in IsNumber if it holds numbers.
 */
#include "explain/fields.h"

#include "base/group_id.h"
#include "template/token_values.h"

namespace vostel {
namespace {

constexpr Field kAllFields[] = {
    Field::kPos,  Field::kGroup,    Field::kTag,       Field::kStorage,
    Field::kType, Field::kRenmax,   Field::kRendays,   Field::kPath,
    Field::kDesc, Field::kKept,     Field::kLine,      Field::kOrder,
    Field::kName, Field::kNameLine, Field::kException, Field::kWarnings};
// Counts kPos to kDesc at the head of kAllFields. Without a setup file FieldsOf cuts the list
// there, so a new field that needs no setup file goes in before kKept and raises this number.
constexpr std::size_t kFastEchoFields = 9;

std::optional<std::string> Number(std::optional<std::uint64_t> n) {
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

}  // namespace

std::span<const Field> FieldsOf(const AreaTable& table) {
  std::span<const Field> all(kAllFields);
  return table.with_setup() ? all : all.first(kFastEchoFields);
}

std::string_view FieldName(Field field) {
  switch (field) {
    case Field::kPos:
      return "pos";
    case Field::kGroup:
      return "group";
    case Field::kTag:
      return "tag";
    case Field::kStorage:
      return "storage";
    case Field::kType:
      return "type";
    case Field::kRenmax:
      return "renmax";
    case Field::kRendays:
      return "rendays";
    case Field::kPath:
      return "path";
    case Field::kDesc:
      return "desc";
    case Field::kKept:
      return "kept";
    case Field::kLine:
      return "line";
    case Field::kOrder:
      return "order";
    case Field::kName:
      return "name";
    case Field::kNameLine:
      return "name_line";
    case Field::kException:
      return "exception";
    case Field::kWarnings:
      return "warnings";
  }
  return "";
}

// A field whose value may be absent, such as kLine, has to be named here: the JSON form writes
// null for it, but dereferences the value of the other fields unchecked.
bool IsNumber(Field field) {
  return field == Field::kPos || field == Field::kRenmax || field == Field::kRendays ||
         field == Field::kLine || field == Field::kNameLine;
}

// A byte with neither a storage word nor the passthru value comes out as its decimal number, so
// that an odd record still shows what it holds.
std::string StorageText(std::uint8_t storage) {
  if (!StorageWord(storage).empty()) return std::string(StorageWord(storage));
  if (storage == AS_PASSTHRU) return "passthru";
  return std::to_string(storage);
}

std::string TypeText(std::uint8_t type) {
  if (!AreaTypeWord(type).empty()) return std::string(AreaTypeWord(type));
  return std::to_string(type);
}

std::string_view FateWord(AreaFate fate) {
  switch (fate) {
    case AreaFate::kKept:
      return "yes";
    case AreaFate::kGroupNotIncluded:
      return "group not included";
    case AreaFate::kUnsupportedStorage:
      return "unsupported storage";
    case AreaFate::kPassthrough:
      return "passthru";
  }
  return "";
}

std::optional<std::string> FieldValue(const AreaRow& row, Field field) {
  const AreaRec& a = row.area;
  switch (field) {
    case Field::kPos:
      return std::to_string(row.pos);
    case Field::kGroup:
      return std::string(1, GroupChar(a.group));
    case Field::kTag:
      return std::string(a.tag);
    case Field::kStorage:
      return StorageText(a.storage);
    case Field::kType:
      return TypeText(a.type);
    case Field::kRenmax:
      return std::to_string(a.renmax);
    case Field::kRendays:
      return std::to_string(a.rendays);
    case Field::kPath:
      return std::string(a.path);
    case Field::kDesc:
      return std::string(a.desc);
    case Field::kKept:
      return std::string(FateWord(row.fate));
    case Field::kLine:
      return Number(row.line);
    case Field::kOrder:
      return std::string(row.order);
    case Field::kName:
      return row.name;
    case Field::kNameLine:
      return Number(row.name_line);
    case Field::kException:
      return std::string(row.exception.value_or(""));
    // The warnings are a list, not one text; asked for here, they give an empty string.
    case Field::kWarnings:
      break;
  }
  return std::string();
}

}  // namespace vostel
