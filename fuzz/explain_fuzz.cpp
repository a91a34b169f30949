// Fuzzes a whole run of vostel-explain: the first byte chooses the form and
// whether a control file is checked by itself, the next two give the setup
// file's length, the setup file follows and the rest is the FastEcho file
// (or, checked by itself, the control file). The files are written to a
// private directory and read from there.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "explain/explain_run.h"
#include "rt/console.h"

namespace {

const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("vostel_explain_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  unsigned switches = data[0];
  std::size_t setup_size = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  std::string_view setup(reinterpret_cast<const char*>(data) + 3, setup_size);
  std::string_view rest(reinterpret_cast<const char*>(data) + 3 + setup_size,
                        size - 3 - setup_size);
  const std::filesystem::path& dir = WorkDir();
  WriteFile(dir / "setup.cfg", setup);
  WriteFile(dir / "fe.cfg", rest);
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
