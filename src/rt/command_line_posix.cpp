/*
 * This system hands over split arguments, so there is no text.
 */
#include "rt/command_line.h"

namespace vostel {

std::optional<std::string> CommandLineText() { return std::nullopt; }

}  // namespace vostel
