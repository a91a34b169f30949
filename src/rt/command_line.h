// The command line as the system hands it over. Windows hands over one text,
// which the program splits itself, and "/" introduces an option there as "-"
// does; POSIX systems hand over the arguments already split, and a "/" begins
// an absolute path.
#pragma once

#include <optional>
#include <string>

namespace vostel {

#ifdef _WIN32
inline constexpr bool kSlashIsOption = true;
#else
inline constexpr bool kSlashIsOption = false;
#endif

// On a system that hands over one text: the program's name, a NUL and the
// argument text, bytes in the process's code page. None where the arguments
// come already split.
std::optional<std::string> CommandLineText();

}  // namespace vostel
