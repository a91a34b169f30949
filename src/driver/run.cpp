#include "driver/run.h"

#include <memory>
#include <vector>

#include "base/fatal.h"
#include "driver/options.h"
#include "driver/output_file.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/interrupt.h"
#include "rt/text_file.h"
#include "setup/setup_reader.h"
#include "writer/order_resolver.h"

namespace vostel {
namespace {

// Announces and begins the output file. It may not be one of the input
// files, under whatever name. An interrupt from now on puts what was written
// in place, or with -k deletes it and leaves an earlier file as it was.
void CreateOutputFile(const std::string& path, const std::optional<FileId>& setup_id,
                      const std::optional<FileId>& fastecho_id, bool kill, Console& console,
                      OutputFile& output) {
  console.Out("Saving MAXIMUS area configuration (%s)\n", path);
  std::optional<FileId> existing = File::IdOfPath(path);
  if (existing && (existing == setup_id || existing == fastecho_id)) {
    FatalError("output file is the same as an input file (%s)", path);
  }
  std::vector<FileId> inputs;
  for (const std::optional<FileId>& id : {setup_id, fastecho_id}) {
    if (id) inputs.push_back(*id);
  }
  std::optional<FileReplacement> file =
      FileReplacement::Begin(path, inputs, kill ? Unfinished::kDeleted : Unfinished::kPlaced);
  if (!file) FatalError("cannot create output file (%s)", path);
  output.Adopt(std::move(*file), path);
}

}  // namespace

int RunVostel(const std::vector<std::string>& args, Console& console, bool keep_until_exit) {
  Options options;
  OutputFile output;
  try {
    return WithFaultsAsFatal([&] {
      options = ParseCommandLine(args);
      TextFileTable text_files;
      const Setup setup = ReadSetup(options.setup_file_name, options.flags, console, text_files);
      File fastecho = OpenFastEchoFile(*options.fastecho_path, console);
      FileSource source(fastecho);
      const FastEchoHeader header = ReadFastEchoHeader(source, console);
      auto areas = std::make_unique<AreaList>(ReadFastEchoAreas(
          source, header, setup.included_groups, options.flags.quiet_skipped, console));
      OrderPlacement placement = PlaceAreas(setup, *areas);
      CreateOutputFile(*options.output_path, setup.file_id, fastecho.Id(),
                       options.flags.kill_output, console, output);
      console.set_before_note([&output] { output.Flush(); });
      WritePlacedAreas(placement, setup, *areas, options.flags, console, output);
      output.Close();  // the control file is whole and in place
      console.set_before_note(nullptr);
      console.Out("Operation Completed Ok\n");
      if (keep_until_exit) {
        // Freeing tens of thousands of records one by one would only delay
        // the end of the process.
        static auto* kept = new std::vector<std::unique_ptr<AreaList>>;
        kept->push_back(std::move(areas));
      }
      return 0;
    });
  } catch (const Fatal& error) {
    console.set_before_note(nullptr);
    console.Err("vostel error: %s\n", error.message());
    output.Abandon();
    KeepOnInterrupt();
    return 1;
  }
}

}  // namespace vostel
