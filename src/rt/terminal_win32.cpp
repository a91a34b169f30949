#include <windows.h>

#include "rt/terminal.h"

namespace vostel {

std::optional<unsigned> StdoutTerminalWidth() {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return std::nullopt;
  // Fails when standard output is redirected to a file or a pipe.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(out, &info) == 0) return std::nullopt;
  // A line as wide as the console's window wraps before its line end, which
  // then leaves an empty line: one column is kept free.
  int columns = info.srWindow.Right - info.srWindow.Left;
  if (columns <= 0) return std::nullopt;
  return static_cast<unsigned>(columns);
}

}  // namespace vostel
