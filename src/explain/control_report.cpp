#include "explain/control_report.h"

#include <algorithm>

#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string_view AreaOf(const ControlFile& file, const FileWarning& w) {
  return w.block ? std::string_view(file.blocks()[*w.block].name) : std::string_view();
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return FormatToBuffer("%u %s", n, n == 1 ? one : many);
}

std::string Text(std::string_view name, const ControlFile& file,
                 const std::vector<FileWarning>& warnings) {
  std::size_t notes = static_cast<std::size_t>(
      std::count_if(warnings.begin(), warnings.end(),
                    [](const FileWarning& w) { return w.warning.kind == FindingClass::kNote; }));
  std::string out = ShownText(name) + ": " + Counted(file.blocks().size(), "area", "areas");
  if (warnings.empty()) return out + ", no warning.\n";
  std::size_t real = warnings.size() - notes;
  out += real == 0 ? std::string(", no warning") : ", " + Counted(real, "warning", "warnings");
  if (notes > 0) out += ", " + Counted(notes, "note", "notes");
  out += ":\n";
  for (const FileWarning& w : warnings) {
    std::string where =
        w.block ? "area " + ShownQuote(AreaOf(file, w)) : std::string("outside every area");
    out += FormatToBuffer(
        "  line %u (%s): \"%s\"\n      %s%s\n", w.warning.line, where, ShownQuote(w.warning.text),
        w.warning.kind == FindingClass::kNote ? "note: " : "", ShownQuote(w.warning.message));
  }
  return out;
}

std::string Tsv(const ControlFile& file, const std::vector<FileWarning>& warnings) {
  std::string out = "check\tline\tarea\ttext\tmessage\tclass\n";
  for (const FileWarning& w : warnings) {
    out += std::string(w.warning.check) + "\t" + std::to_string(w.warning.line) + "\t" +
           TsvEscaped(AreaOf(file, w)) + "\t" + TsvEscaped(w.warning.text) + "\t" +
           TsvEscaped(w.warning.message) + "\t" + std::string(FindingClassName(w.warning.kind)) +
           "\n";
  }
  return out;
}

std::string Json(std::string_view name, const ControlFile& file,
                 const std::vector<FileWarning>& warnings) {
  std::string out = "{\"file\": " + JsonString(name) +
                    ", \"areas\": " + std::to_string(file.blocks().size()) + ", \"warnings\": [";
  bool first = true;
  for (const FileWarning& w : warnings) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"check\": " + JsonString(w.warning.check) +
           ", \"line\": " + std::to_string(w.warning.line) +
           ", \"area\": " + (w.block ? JsonString(AreaOf(file, w)) : std::string("null")) +
           ", \"text\": " + JsonString(w.warning.text) +
           ", \"message\": " + JsonString(w.warning.message) +
           ", \"class\": " + JsonString(FindingClassName(w.warning.kind)) + "}";
  }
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
