// The build's date and time, for the last line of the usage text.
#include <string>

namespace vostel {
std::string BuildStamp() { return std::string(__DATE__) + " " + __TIME__; }
}  // namespace vostel
