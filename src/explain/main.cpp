// The entry point of vostel-explain: hands the arguments and the terminal's
// width to the run and ends the process with its exit code.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "explain/explain_run.h"
#include "rt/console.h"
#include "rt/terminal.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vostel::StdConsole console;
  vostel::EndProcess(vostel::RunExplain(args, console, vostel::StdoutTerminalWidth()));
}
