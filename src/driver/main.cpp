// The program's entry point: makes the console and interrupts safe, takes the
// arguments as the system hands them over, runs the main sequence and ends
// the process with its exit code.
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/options.h"
#include "driver/run.h"
#include "rt/command_line.h"
#include "rt/console.h"
#include "rt/file.h"
#include "rt/interrupt.h"

int main(int argc, char** argv) {
  vostel::PrepareStdHandles();
  vostel::StartInterruptHandling();
  std::vector<std::string> args;
  if (std::optional<std::string> text = vostel::CommandLineText()) {
    args = vostel::SplitCommandLine(*text);
  } else {
    args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  }
  vostel::StdConsole console;
  vostel::EndProcess(vostel::RunVostel(args, console, /*keep_until_exit=*/true));
}
