#include "init/init_run.h"

#include <optional>

#include "base/fatal.h"
#include "init/init_options.h"
#include "learn/setup_claim.h"
#include "learn/setup_learner.h"
#include "learn/setup_run.h"
#include "learn/starter_setup.h"
#include "rt/file.h"
#include "rt/file_replace.h"
#include "rt/whole_file.h"

namespace vostel {
namespace {

// The output file may not name an input, and an existing one is kept unless
// --force says otherwise.
void CheckOutputPath(const InitOptions& options) {
  if (!options.output) return;
  std::optional<FileId> out = File::IdOfPath(*options.output);
  if (!out) return;
  // The inputs are compared before force is looked at, so --force cannot make the run overwrite a
  // file it reads. The comparison uses file ids, not the spelling of the paths.
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(options.fastecho_path), options.from}) {
    if (!input) continue;
    std::optional<FileId> in = File::IdOfPath(*input);
    if (in && *in == *out)
      FatalError("output file is the same as an input file (%s)", *options.output);
  }
  if (!options.force) {
    FatalError("output file exists (%s): give --force to write over it", *options.output);
  }
}

// Writes the setup beside the output path and renames it into place when
// whole: on any failure, and on an interrupt, an earlier file stays as it was.
void WriteOutput(const InitOptions& options, std::string_view bytes) {
  const std::string& path = *options.output;
  std::vector<FileId> inputs;
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(options.fastecho_path), options.from}) {
    if (!input) continue;
    if (std::optional<FileId> id = File::IdOfPath(*input)) inputs.push_back(*id);
  }
  std::optional<FileReplacement> file = FileReplacement::Begin(path, inputs, Unfinished::kDeleted);
  if (!file) FatalError("cannot create output file (%s)", path);
  if (!file->file().WriteAll(bytes) || !file->Commit()) {
    file->Abandon();
    FatalError("cannot write output file (%s)", path);
  }
}

int Run(const std::vector<std::string>& args, Console& console) {
  InitOptions options = ParseInitCommandLine(args);
  if (options.help) {
    console.OutText(InitHelpText());
    return kInitOk;
  }
  if (options.version) {
    console.OutText(InitVersionText());
    return kInitOk;
  }
  CheckOutputPath(options);
  std::optional<std::string> fastecho = ReadWholeFile(options.fastecho_path);
  if (!fastecho) FatalError("FASTECHO config not found");
  // Read before the control file, so that an error of the FastEcho file
  // comes first; the learner takes them over.
  AreaList records = ReadEveryRecord(*fastecho);

  std::string bytes;  // the setup as it is written, CR LF line ends
  int code = kInitOk;
  if (options.from) {
    // The learner and the claim's conversions take the areas from every
    // record, read already: the FastEcho file's bytes are let go before the
    // control file is read.
    std::string().swap(*fastecho);
    std::optional<std::string> control = ReadWholeFile(*options.from);
    if (!control) FatalError("cannot open control file (%s)", *options.from);
    ClaimedSetup claimed = ClaimLearnedSetup(LearnSetup(std::move(*control), *options.from, {},
                                                        options.fastecho_path, std::move(records)),
                                             *options.from, {}, options.fastecho_path);
    for (std::size_t i = 0; i < claimed.listed.size(); ++i) {
      console.Err("%s%s\n", claimed.listed.own_text(i), claimed.listed.shared_end(i));
    }
    for (const std::string& note : claimed.notes) console.Err("%s\n", note);
    console.Err("%s\n", claimed.summary);
    bytes = std::move(claimed.text);
    code = claimed.clean ? kInitOk : kInitListed;
  } else {
    bytes = WithCrLf(MakeStarterSetup(records, options.fastecho_path));
    // The starter must convert the file: vostel's own code says whether it does.
    try {
      RunSetupInMemory(bytes, *fastecho);
    } catch (const Fatal& error) {
      FatalError("the starter setup does not convert this FastEcho file: %s", error.message());
    }
  }
  if (options.output) {
    CheckOutputPath(options);
    WriteOutput(options, bytes);
  } else {
    OutBytesOrFatal(console, bytes);
  }
  return code;
}

}  // namespace

int RunInit(const std::vector<std::string>& args, Console& console) {
  try {
    return WithFaultsAsFatal([&] { return Run(args, console); });
  } catch (const Fatal& error) {
    console.Err("vostel-init error: %s\n", error.message());
    return kInitError;
  }
}

}  // namespace vostel
