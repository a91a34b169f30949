// The entry point of vostel-init: hands the arguments to the run and ends the
// process with its exit code.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "init/init_run.h"
#include "rt/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vostel::StdConsole console;
  vostel::EndProcess(vostel::RunInit(args, console));
}
