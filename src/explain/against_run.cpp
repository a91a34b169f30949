#include "explain/against_run.h"

#include <optional>

#include "base/fatal.h"
#include "explain/changes_report.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "maximus/control_compare.h"
#include "rt/byte_source.h"
#include "rt/memory_sink.h"
#include "rt/whole_file.h"
#include "writer/order_resolver.h"

namespace vostel {

int RunAgainst(const Setup& setup, const ExplainOptions& options, Console& console) {
  // vostel's phases in its order, so that the first error is the one it
  // reports; then the control file in place.
  NullConsole quiet;
  OptionFlags flags;
  flags.quiet_not_found = true;
  flags.quiet_skipped = true;
  std::string written;
  {
    File fastecho = OpenFastEchoFile(options.fastecho_path, quiet);
    FileSource source(fastecho);
    FastEchoHeader header = ReadFastEchoHeader(source, quiet);
    AreaList kept = ReadFastEchoAreas(source, header, setup.included_groups, true, quiet);
    MemorySink sink;
    ResolveOrder(setup, kept, flags, quiet, sink);
    written = std::string(sink.bytes());
  }
  std::optional<std::string> in_place = ReadWholeFile(*options.against_path);
  if (!in_place) FatalError("cannot open the control file (%s)", *options.against_path);
  CompiledControl before = CompileControl(*in_place);
  // The same bytes are read the same: the file is compared with itself.
  std::optional<CompiledControl> other;
  if (written != *in_place) other = CompileControl(written);
  const CompiledControl& after = other ? *other : before;
  ControlComparison comparison = CompareControls(before, after);
  OutTextOrFatal(console,
                 FormatChanges(*options.against_path, before, after, comparison, options.format));
  return comparison.same_areas() ? kExplainNoChange : kExplainChanges;
}

}  // namespace vostel
