// Fuzzes a whole run: the first byte chooses the switches, the next two give
// the setup file's length, the setup file follows and the rest is the
// FastEcho file. Both are written to a private directory and converted there.
#include <filesystem>

#include "driver/run.h"
#include "fuzz_common.h"
#include "rt/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  unsigned switches = data[0];
  std::size_t setup_size = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  std::string_view setup(reinterpret_cast<const char*>(data) + 3, setup_size);
  std::string_view fastecho(reinterpret_cast<const char*>(data) + 3 + setup_size,
                            size - 3 - setup_size);
  const std::filesystem::path& dir = vostel::FuzzWorkDir("vostel_run_fuzz");
  vostel::WriteFuzzFile(dir / "setup.cfg", setup);
  vostel::WriteFuzzFile(dir / "fe.cfg", fastecho);
  std::vector<std::string> args = {"-c" + (dir / "setup.cfg").string(), (dir / "fe.cfg").string(),
                                   (dir / "out.ctl").string()};
  const char* flags[] = {"-ds", "-do", "-de", "-dr", "-dt", "-k"};
  for (int i = 0; i < 6; ++i) {
    if (switches & (1u << i)) args.push_back(flags[i]);
  }
  vostel::CaptureConsole console;
  int code = vostel::RunVostel(args, console);
  if (code != 0 && code != 1) __builtin_trap();
  if (code == 1 && console.err().rfind("vostel error: ", 0) != 0) __builtin_trap();
  return 0;
}
