// The setup file reader: reads the text line by line, recognises the six
// commands at the top level, hands the lines of an open section to its
// handler, and checks at the end that a default template and tail exist.
#pragma once

#include <string>

#include "base/option_flags.h"
#include "rt/console.h"
#include "rt/text_file.h"
#include "setup/setup.h"

namespace vostel {

// Announces and reads the setup file named `name`.
Setup ReadSetup(const std::string& name, const OptionFlags& flags, Console& console,
                TextFileTable& files);

// Reads an already open setup text, from its first line.
Setup ReadSetupText(TextReader& reader, const OptionFlags& flags, Console& console);

}  // namespace vostel
