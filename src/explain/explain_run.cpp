#include "explain/explain_run.h"

#include "base/fatal.h"
#include "explain/area_table.h"
#include "explain/explain_options.h"
#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/text_file.h"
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

}  // namespace

int RunExplain(const std::vector<std::string>& args, Console& console,
               std::optional<unsigned> terminal_width) {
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
      // The phases of vostel up to the output file, in its order, so that
      // the first error is the one vostel reports.
      NullConsole quiet;
      OptionFlags flags;
      std::optional<Setup> setup;
      if (options.setup_path) {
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
    return kExplainError;
  }
}

}  // namespace vostel
