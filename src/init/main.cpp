// The entry point of vostel-init: makes the console and interrupts safe (an
// interrupt never leaves a temporary output file), hands the arguments to the
// run and ends the process with its exit code.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "init/init_run.h"
#include "rt/console.h"
#include "rt/file.h"
#include "rt/interrupt.h"

int main(int argc, char** argv) {
  vostel::PrepareStdHandles();
  vostel::StartInterruptHandling();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vostel::StdConsole console;
  vostel::EndProcess(vostel::RunInit(args, console));
}
