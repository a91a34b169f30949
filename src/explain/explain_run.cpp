#include "explain/explain_run.h"

#include <algorithm>

#include "base/fatal.h"
#include "explain/area_table.h"
#include "explain/control_report.h"
#include "explain/explain_options.h"
#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/file.h"
#include "rt/text_file.h"
#include "rt/whole_file.h"
#include "setup/setup_reader.h"

namespace vostel {
namespace {

// Every area record of the FastEcho file, in file order, kept or not.
AreaList ReadEveryArea(ByteSource& source, const FastEchoHeader& header) {
  AreaRecordReader records(source, header);
  AreaList areas;
  areas.reserve(header.area_count());
  while (std::optional<AreaRec> area = records.Next()) areas.push_back(*area);
  return areas;
}

// Whether the file's lines end in LF alone: it holds a line feed, and none
// after a carriage return.
bool EndsLinesInLfAlone(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  return bytes && bytes->find('\n') != std::string::npos &&
         bytes->find("\r\n") == std::string::npos;
}

// The last part of a path, as the compiler names the file it reads.
std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int RunControl(const std::string& path, ExplainFormat format, Console& console) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) FatalError("cannot open the control file (%s)", path);
  ControlReadOptions read;
  read.file_name = std::string(BaseName(path));
  ControlFile file(std::move(*bytes), read);
  std::vector<FileWarning> warnings = CheckControlFile(file);
  console.OutText(FormatControlReport(path, file, warnings, format));
  bool warned = std::any_of(warnings.begin(), warnings.end(), [](const FileWarning& w) {
    return w.warning.kind == FindingClass::kWarning;
  });
  return warned ? kExplainWarnings : kExplainOk;
}

}  // namespace

int RunExplain(const std::vector<std::string>& args, Console& console,
               std::optional<unsigned> terminal_width) {
  std::optional<std::string> setup_path;
  try {
    return WithFaultsAsFatal([&] {
      ExplainOptions options = ParseExplainCommandLine(args);
      if (options.help) {
        console.OutText(ExplainHelpText());
        return kExplainOk;
      }
      if (options.version) {
        console.OutText(ExplainVersionText());
        return kExplainOk;
      }
      if (options.control_path) return RunControl(*options.control_path, options.format, console);
      // The phases of vostel up to the output file, in its order, so that
      // the first error is the one vostel reports.
      NullConsole quiet;
      OptionFlags flags;
      std::optional<Setup> setup;
      if (options.setup_path) {
        setup_path = options.setup_path;
        TextFileTable text_files;
        setup = ReadSetup(*options.setup_path, flags, quiet, text_files);
      }
      File fastecho = OpenFastEchoFile(options.fastecho_path, quiet);
      FileSource source(fastecho);
      FastEchoHeader header = ReadFastEchoHeader(source, quiet);
      AreaTable table(ReadEveryArea(source, header), std::move(setup));
      switch (options.format) {
        case ExplainFormat::kTsv:
          console.OutText(FormatTsv(table));
          break;
        case ExplainFormat::kJson:
          console.OutText(FormatJson(table));
          break;
        case ExplainFormat::kText:
          console.OutText(FormatText(table, options.width ? options.width : terminal_width));
          break;
      }
      return table.warning_count() == 0 ? kExplainOk : kExplainWarnings;
    });
  } catch (const Fatal& error) {
    console.Err("vostel-explain error: %s\n", error.message());
    // A setup file edited on a system whose lines end in LF alone is read as
    // long lines; say so after whatever error that gave.
    if (setup_path && EndsLinesInLfAlone(*setup_path)) {
      console.Err(
          "the setup file's lines end in LF alone; vostel reads only CR LF as a line end "
          "(convert it with unix2dos)\n");
    }
    return kExplainError;
  }
}

}  // namespace vostel
