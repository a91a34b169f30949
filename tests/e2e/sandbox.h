// End-to-end test support: a temporary directory in which the built vostel
// binary runs, with its standard output, standard error and exit code kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "crlf.h"
#include "fastecho_builder.h"

namespace e2e {

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Runs vostel in the directory with `args`.
  RunResult Run(const std::vector<std::string>& args) const;
  // Runs any program in the directory.
  RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) const;

 private:
  std::filesystem::path dir_;
};

using fetest::Crlf;

// The console notes of a run, each line given without its line end.
std::string Notes(const std::vector<std::string>& lines);

// A FastEcho file of revision 6 (no extensions, no nodes) holding `areas`.
std::string FastEchoWith(const std::vector<fetest::Area>& areas, std::uint16_t revision = 6);

// An area of group "A", Squish, echomail, with `tag`.
fetest::Area EchoArea(const std::string& tag, std::uint8_t group = 0);

// The notes of a normal run up to the counts line, for a FastEcho file named
// fe.cfg of revision 6 with no nodes, a setup file vostel.cfg, `areas` kept.
std::vector<std::string> ReadingNotes(unsigned areas, unsigned area_records);

}  // namespace e2e
