#include "driver/run.h"

#include <memory>
#include <vector>

#include "base/fatal.h"
#include "driver/options.h"
#include "driver/output_file.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/interrupt.h"
#include "rt/parallel.h"
#include "rt/text_file.h"
#include "setup/setup_reader.h"
#include "writer/block_plan.h"
#include "writer/order_resolver.h"

namespace vostel {
namespace {

// Announces and creates (or truncates) the output file. It may not be one of
// the input files, under whatever name. With -k an interrupt from now on
// deletes it.
void CreateOutputFile(const std::string& path, const std::optional<FileId>& setup_id,
                      const std::optional<FileId>& fastecho_id, bool kill, Console& console,
                      OutputFile& output) {
  console.Out("Saving MAXIMUS area configuration (%s)\n", path);
  std::optional<FileId> existing = File::IdOfPath(path);
  if (existing && (existing == setup_id || existing == fastecho_id)) {
    FatalError("output file is the same as an input file (%s)", path);
  }
  std::optional<File> file;
  {
    InterruptsHeld hold;
    file = File::CreateTruncate(path);
    std::optional<FileId> id = file ? file->Id() : std::nullopt;
    if (kill && id) DeleteOnInterrupt(path, *id);
  }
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
      Setup setup = ReadSetup(options.setup_file_name, options.flags, console, text_files);
      // What placing the areas needs of the setup alone is worked out while
      // the FastEcho file is read.
      Background<std::unique_ptr<OrderMasks>> masking(
          [&] { return std::make_unique<OrderMasks>(setup, WorkerCount()); });
      File fastecho = OpenFastEchoFile(*options.fastecho_path, console);
      FileSource source(fastecho);
      FastEchoHeader header = ReadFastEchoHeader(source, console);
      // The areas are placed while they are read, and the room of the plan of
      // their blocks is made meanwhile.
      auto areas = std::make_unique<AreaList>();
      Background<std::unique_ptr<BlockPlan>> making_room([&] {
        return std::make_unique<BlockPlan>(setup, *areas, header.area_count(),
                                           setup.order_list.strings().size());
      });
      std::unique_ptr<OrderMasks> masks;
      AreaPlacer placer(
          [&]() -> OrderMasks& {
            masks = masking.Take();
            return *masks;
          },
          *areas, header.area_count());
      ReadFastEchoAreas(source, header, setup.included_groups, options.flags.quiet_skipped, console,
                        *areas, [&placer](std::size_t kept) { placer.Add(kept); });
      // The names of the areas depend on the inputs alone: they are worked out
      // while the output file is created (truncating a large one takes a
      // while), and the blocks are written as they are planned. The plan
      // raises no error; writing it raises the plan's error where it comes.
      const std::unique_ptr<BlockPlan> plan = making_room.Take();
      Background<bool> planning([&] {
        try {
          OrderPlacement placement = placer.Finish();
          PlanBlocks(placement, options.flags, *plan);
        } catch (...) {
          plan->Finish(std::nullopt, false, true);
          throw;
        }
        return true;
      });
      CreateOutputFile(*options.output_path, setup.file_id, fastecho.Id(),
                       options.flags.kill_output, console, output);
      console.set_before_note([&output] { output.Flush(); });
      // Without a thread of its own the plan is made here, before it is written.
      const bool planned_here = !planning.on_own_thread();
      if (planned_here) planning.Take();
      WritePlannedBlocks(*plan, console, output);
      if (!planned_here) planning.Take();  // what failed the planning thread of itself
      output.Close();
      KeepOnInterrupt();  // the control file is whole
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
    // A write handed over before the error that has failed came first.
    const std::optional<std::string> failed_write = output.FailedWrite();
    console.Err("vostel error: %s\n", failed_write ? *failed_write : error.message());
    output.Abandon(options.flags.kill_output);
    KeepOnInterrupt();
    return 1;
  }
}

}  // namespace vostel
