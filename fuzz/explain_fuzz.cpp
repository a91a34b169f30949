// Fuzzes a whole run of vostel-explain: the first byte chooses the form and
// whether a control file is checked by itself, the next two give the setup
// file's length, the setup file follows and the rest is the FastEcho file
// (or, checked by itself, the control file). The files are written to a
// private directory and read from there.
#include <filesystem>

#include "explain/explain_run.h"
#include "fuzz_common.h"
#include "rt/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  unsigned switches = data[0];
  std::size_t setup_size = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  std::string_view setup(reinterpret_cast<const char*>(data) + 3, setup_size);
  std::string_view rest(reinterpret_cast<const char*>(data) + 3 + setup_size,
                        size - 3 - setup_size);
  const std::filesystem::path& dir = vostel::FuzzWorkDir("vostel_explain_fuzz");
  vostel::WriteFuzzFile(dir / "setup.cfg", setup);
  vostel::WriteFuzzFile(dir / "fe.cfg", rest);
  const char* forms[] = {"--format=text", "--format=tsv", "--format=json", "--width=40"};
  std::vector<std::string> args = {forms[switches & 3]};
  if (switches & 4) {
    args.push_back("--control=" + (dir / "fe.cfg").string());
  } else {
    args.push_back("-c" + (dir / "setup.cfg").string());
    args.push_back((dir / "fe.cfg").string());
  }
  vostel::CaptureConsole console;
  int code = vostel::RunExplain(args, console, std::nullopt);
  if (code != 0 && code != 1 && code != 2) __builtin_trap();
  if (code == 1 && console.err().rfind("vostel-explain error: ", 0) != 0) __builtin_trap();
  if (code != 1 && !console.err().empty()) __builtin_trap();
  return 0;
}
