// The table of every message that input can raise: for each, the setup file,
// the FastEcho file, the message and how far the run gets. Shared by the end
// to end tests of vostel and of vostel-explain, which must give the same
// message for the same files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

enum class Stage { kBeforeOutput, kWritingOutput };

struct Failure {
  const char* name;
  std::string setup;     // line feeds stand for CR LF
  std::string fastecho;  // the FastEcho file's bytes
  std::string message;   // behind "vostel error: "
  std::string last_note;
  Stage stage = Stage::kBeforeOutput;
  std::string written = {};            // the output's lines before the error
  std::vector<std::string> args = {};  // vostel's arguments; none: fe.cfg out.ctl
};

void PrintTo(const Failure& f, std::ostream* os);

std::vector<Failure> Failures();

}  // namespace e2e
