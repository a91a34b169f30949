/*
 * Asks the terminal driver for the width in columns.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "rt/terminal.h"

namespace vostel {

std::optional<unsigned> StdoutTerminalWidth() {
  if (::isatty(STDOUT_FILENO) == 0) return std::nullopt;
  struct winsize size {};
  // A terminal whose size was never set reports 0 columns.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

}  // namespace vostel
