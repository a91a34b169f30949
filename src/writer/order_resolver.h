// Folder writer/: masks, exceptions, order resolution (placement and
// naming), area blocks and names; reads the setup state and the area list and
// writes the control file's lines.
//
// Order resolution: the order list places every area under the first
// ordinary line whose mask gives its tag the highest literal count, writes
// the areas line after line, and names them: the first line of the whole
// list (name-only "@" lines included) with the highest count may give the
// area its name token, which then counts as used.
#pragma once

#include "base/area.h"
#include "base/option_flags.h"
#include "rt/console.h"
#include "rt/line_sink.h"
#include "setup/setup.h"

namespace vostel {

// Writes the whole control file to `output` and prints the notices of lines
// that found no area (unless `flags.quiet_not_found`).
void ResolveOrder(const Setup& setup, const AreaList& areas, const OptionFlags& flags,
                  Console& console, LineSink& output);

}  // namespace vostel
