// Reading a whole file into memory: what the programs that take a file as
// one text (vostel-init's inputs, vostel-explain's control file) share.
#pragma once

#include <optional>
#include <string>

namespace vostel {

// The whole of the file; none when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace vostel
