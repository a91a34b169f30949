/*
 * Renders the warnings of one checked control file as text, TSV or JSON, as FormatControlReport
 * selects, in the order in which they are given. A warning may belong to a file that the checked
 * one includes, so AreaOf looks up its block in that file, and each form names the file only when
 * it is not the checked one. Notes travel in the same list as warnings and are told apart by their
 * kind.
 */
#include "explain/control_report.h"

#include <algorithm>

#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string AreaOf(const ControlFile& file, const FileWarning& w) {
  // The block index counts within the warning's own file, so looking it up in the checked file
  // would give the wrong area for an included one. A null file means the checked file itself.
  const ControlFile& in = w.file ? *w.file : file;
  return w.block ? in.blocks()[*w.block].name : std::string();
}

// "N", or "N of NAME" for a line of a file that the checked one includes.
std::string LineOf(const ControlFile& file, const FileWarning& w) {
  std::string line = std::to_string(w.warning.line);
  if (w.file && w.file != &file) line += " of " + w.file->name();
  return line;
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return FormatToBuffer("%u %s", n, n == 1 ? one : many);
}

std::string Text(std::string_view name, const ControlFile& file,
                 const std::vector<FileWarning>& warnings) {
  std::size_t notes = static_cast<std::size_t>(
      std::count_if(warnings.begin(), warnings.end(),
                    [](const FileWarning& w) { return w.warning.kind == FindingClass::kNote; }));
  std::string out = ShownText(name) + ": " + Counted(file.area_count(), "area", "areas");
  if (warnings.empty()) return out + ", no warning.\n";
  // Cannot wrap below zero, as the notes are counted from the same list. Three areas with a single
  // note read "3 areas, no warning, 1 note:", and two warnings beside it make that ", 2 warnings,
  // 1 note:".
  std::size_t real = warnings.size() - notes;
  out += real == 0 ? std::string(", no warning") : ", " + Counted(real, "warning", "warnings");
  if (notes > 0) out += ", " + Counted(notes, "note", "notes");
  out += ":\n";
  for (const FileWarning& w : warnings) {
    std::string where =
        w.block ? "area " + ShownQuote(AreaOf(file, w)) : std::string("outside every area");
    out += FormatToBuffer("  line %s (%s): \"%s\"\n      %s%s\n", ShownQuote(LineOf(file, w)),
                          where, ShownQuote(w.warning.text),
                          w.warning.kind == FindingClass::kNote ? "note: " : "",
                          ShownQuote(w.warning.message));
  }
  return out;
}

std::string Tsv(const ControlFile& file, const std::vector<FileWarning>& warnings) {
  std::string out = "check\tline\tarea\ttext\tmessage\tclass\tfile\n";
  for (const FileWarning& w : warnings) {
    // The area cell is empty for a warning outside every area, and the file cell is empty for a
    // line of the checked file.
    out += std::string(w.warning.check) + "\t" + std::to_string(w.warning.line) + "\t" +
           TsvEscaped(AreaOf(file, w)) + "\t" + TsvEscaped(w.warning.text) + "\t" +
           TsvEscaped(w.warning.message) + "\t" + std::string(FindingClassName(w.warning.kind)) +
           "\t" + TsvEscaped(w.file && w.file != &file ? std::string_view(w.file->name()) : "") +
           "\n";
  }
  return out;
}

std::string Json(std::string_view name, const ControlFile& file,
                 const std::vector<FileWarning>& warnings) {
  std::string out = "{\"file\": " + JsonString(name) +
                    ", \"areas\": " + std::to_string(file.area_count()) + ", \"warnings\": [";
  bool first = true;
  for (const FileWarning& w : warnings) {
    out += first ? "\n" : ",\n";
    first = false;
    // The "in" key is there only for a line of an included file. A warning outside every area has
    // null as its area, which keeps it distinct from an area whose name is empty.
    out += "{\"check\": " + JsonString(w.warning.check) +
           ", \"line\": " + std::to_string(w.warning.line) +
           (w.file && w.file != &file ? ", \"in\": " + JsonString(w.file->name()) : std::string()) +
           ", \"area\": " + (w.block ? JsonString(AreaOf(file, w)) : std::string("null")) +
           ", \"text\": " + JsonString(w.warning.text) +
           ", \"message\": " + JsonString(w.warning.message) +
           ", \"class\": " + JsonString(FindingClassName(w.warning.kind)) + "}";
  }
  // Without warnings the list closes straight after its bracket, which is still valid JSON.
  return out + "\n]}\n";
}

}  // namespace

std::string FormatControlReport(std::string_view name, const ControlFile& file,
                                const std::vector<FileWarning>& warnings, ExplainFormat format) {
  switch (format) {
    case ExplainFormat::kTsv:
      return Tsv(file, warnings);
    case ExplainFormat::kJson:
      return Json(name, file, warnings);
    case ExplainFormat::kText:
      break;
  }
  return Text(name, file, warnings);
}

}  // namespace vostel
