#include "sandbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("vostel_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

void Sandbox::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::Read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::Exists(const std::string& name) const { return fs::exists(dir_ / name); }

RunResult Sandbox::Run(const std::vector<std::string>& args) const {
  return RunProgram(VOSTEL_BINARY, args);
}

RunResult Sandbox::RunProgram(const std::string& program,
                              const std::vector<std::string>& args) const {
  fs::path out_path = dir_ / ".stdout", err_path = dir_ / ".stderr";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir_.c_str()) != 0) ::_exit(127);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = Read(".stdout");
  r.err = Read(".stderr");
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

std::string Notes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += Crlf(l) + "\r\n";
  return out;
}

std::string FastEchoWith(const std::vector<fetest::Area>& areas, std::uint16_t revision) {
  fetest::FastEchoPlan plan;
  plan.revision = revision;
  plan.areas = areas;
  return fetest::BuildFastEcho(plan);
}

fetest::Area EchoArea(const std::string& tag, std::uint8_t group) {
  fetest::Area a;
  a.tag = tag;
  a.group = group;
  a.path = "/msg/" + tag;
  a.desc = tag + " echo";
  return a;
}

std::vector<std::string> ReadingNotes(unsigned areas, unsigned area_records) {
  char offset[64];
  std::snprintf(offset, sizeof offset, "Area list found at offset 1224 (%u areas)", area_records);
  return {"Reading vostel setup (vostel.cfg)", "Reading FASTECHO configuration file (fe.cfg)",
          "Fastecho configuration revision 6", offset,
          std::to_string(areas) + " good areas readed in memory"};
}

}  // namespace e2e
