// The program's entry point: hands the arguments to the main sequence and
// ends the process with its exit code.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/run.h"
#include "rt/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vostel::StdConsole console;
  vostel::EndProcess(vostel::RunVostel(args, console, /*keep_until_exit=*/true));
}
