/*
 * Writes the area table as tab-separated lines. FormatTsv takes the field list once for the header
 * and the rows, so the columns agree, and passes every value through TsvEscaped, so that no value
 * can break a row or a field.
 */
#include "explain/tsv_output.h"

#include "explain/fields.h"

namespace vostel {

std::string TsvEscaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      // Doubled, so that a backslash followed by n in a path stays distinct from a line feed.
      case '\\':
        out += "\\\\";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string WarningLine(const Warning& warning) {
  return std::string(warning.check) + " line " + std::to_string(warning.line) + ": " +
         (warning.kind == FindingClass::kNote ? "note: " : "") + warning.message;
}

std::string FormatTsv(const AreaTable& table) {
  std::string out;
  std::span<const Field> fields = FieldsOf(table);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += FieldName(fields[i]);
  }
  out += '\n';
  for (const AreaRow& row : table.rows()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += '\t';
      if (fields[i] == Field::kWarnings) {
        std::string lines;
        for (const Warning& w : row.warnings) {
          if (!lines.empty()) lines += '\n';
          lines += WarningLine(w);
        }
        // Escaped as a whole after joining, so the line feeds between warnings become \n and the
        // row stays one line.
        out += TsvEscaped(lines);
      } else {
        out += TsvEscaped(FieldValue(row, fields[i]).value_or(""));
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace vostel
