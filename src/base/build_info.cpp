// The build's date and time, for the usage text and --version.
#include "base/version.h"

namespace vostel {
std::string BuildStamp() { return std::string(__DATE__) + " " + __TIME__; }
}  // namespace vostel
