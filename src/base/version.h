// The version of the programs, and when this build was made, for the usage
// text of vostel and the --version of vostel-explain and vostel-init.
#pragma once

#include <string>

namespace vostel {

inline constexpr char kVersion[] = "1.5";

// The build's date and time.
std::string BuildStamp();

}  // namespace vostel
