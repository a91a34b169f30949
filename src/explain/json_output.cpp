/*
 * Builds the whole explanation in memory as one JSON text. FormatJson walks the rows and, within
 * each, the fields from FieldsOf, so the keys and their order follow that list; the warnings and
 * the idle order lines are written as nested arrays. Strings pass through JsonString, numbers go
 * out bare. A comma is written before each item but the first, so an empty list needs no special
 * case.
 */
#include "explain/json_output.h"

#include "explain/fields.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string JsonNumber(std::optional<std::uint64_t> n) {
  return n ? std::to_string(*n) : std::string("null");
}

std::string WarningObject(const Warning& w) {
  return "{\"check\": " + JsonString(w.check) + ", \"line\": " + std::to_string(w.line) +
         ", \"text\": " + JsonString(w.text) + ", \"message\": " + JsonString(w.message) +
         ", \"class\": " + JsonString(FindingClassName(w.kind)) + "}";
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    // Unsigned, because a plain char may be negative: 0xE9 would then compare as less than 0x20
    // and be written as a control character.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20) {
      out += FormatToBuffer("\\u%04x", static_cast<unsigned>(byte));
    } else if (byte >= 0x80) {
      // U+0080 to U+00FF in UTF-8.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      // The low six bits go into the second byte: 0xE9 gives 0xC3 0xA9.
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string FormatJson(const AreaTable& table) {
  std::string out = "{\"areas\": [";
  std::span<const Field> fields = FieldsOf(table);
  bool first_row = true;
  for (const AreaRow& row : table.rows()) {
    out += first_row ? "\n{" : ",\n{";
    first_row = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ", ";
      out += JsonString(FieldName(fields[i])) + ": ";
      if (fields[i] == Field::kWarnings) {
        out += "[";
        for (std::size_t k = 0; k < row.warnings.size(); ++k) {
          if (k > 0) out += ", ";
          out += WarningObject(row.warnings[k]);
        }
        out += "]";
        continue;
      }
      std::optional<std::string> value = FieldValue(row, fields[i]);
      if (IsNumber(fields[i])) {
        out += value ? *value : "null";
      } else {
        // Dereferenced without a check: a field for which FieldValue can return nothing must be
        // one that IsNumber accepts.
        out += JsonString(*value);
      }
    }
    out += "}";
  }
  out += "\n]";
  if (table.with_setup()) {
    out += ",\n\"idle_order_lines\": [";
    bool first = true;
    for (const IdleOrderLine& idle : table.idle_lines()) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "{\"line\": " + JsonNumber(idle.line) + ", \"text\": " + JsonString(idle.text) + "}";
    }
    out += "\n]";
  }
  out += "}\n";
  return out;
}

}  // namespace vostel
