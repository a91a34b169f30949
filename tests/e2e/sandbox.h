// End-to-end test support: a temporary directory in which the built vostel
// binary runs, with its standard output, standard error and exit code kept.
// Starting a program is the system's part (sandbox_posix.cpp,
// sandbox_win32.cpp); tests that make sense on one system only say so and
// skip on the other.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "crlf.h"
#include "fastecho_builder.h"

namespace e2e {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

struct RunResult {
  // The exit code; for a process ended by a signal, 128 and the signal.
  int exit_code = -1;
  // The signal that ended the process (POSIX), 0 when it exited.
  int signal = 0;
  std::string out;
  std::string err;
};

// Where a standard handle of the program goes.
enum class Stream {
  kCaptured,  // a file of the sandbox, kept in RunResult (standard input: empty)
  kClosed,    // no handle at all
  kFull,      // a device on which every write fails for want of room (POSIX)
};

struct Handles {
  Stream in = Stream::kCaptured;
  Stream out = Stream::kCaptured;
  Stream err = Stream::kCaptured;
  // POSIX: no file of the run may grow past this many bytes (0: no limit);
  // a write beyond fails as on a full disk, or with `limit_kills` ends the
  // process outright (SIGXFSZ), as a kill -9 or a power cut would.
  unsigned long file_size_limit = 0;
  bool limit_kills = false;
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
  // The names in the directory, sorted, one blank between them: what a
  // listing before and after a run shows (a temporary file left behind, say).
  // The sandbox's own files of a run's standard handles are left out.
  std::string Listing() const;

  // Runs vostel in the directory with `args`.
  RunResult Run(const std::vector<std::string>& args, const Handles& handles = {}) const;
  // Runs any program in the directory.
  RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const Handles& handles = {}) const;
  // Windows: runs vostel with `argument_text` behind its name as the one
  // command-line text that the system hands over.
  RunResult RunCommandLine(const std::string& argument_text) const;
  // Windows: the short 8.3 name of the sandbox's file `name`.
  std::string ShortName(const std::string& name) const;
  // Runs vostel with its standard output on a pipe of the smallest size and
  // reads `lines` lines from it. Then, with `signal` 0, closes the pipe (a
  // reader that has gone); otherwise sends the signal (POSIX). Waits for the
  // end; `out` holds the lines read.
  RunResult RunReadingLines(const std::vector<std::string>& args, int lines, int signal = 0) const;

 private:
  std::filesystem::path dir_;
};

// The id of the test process, for names that tests running at once do not share.
int ThisProcessId();

// Sets the environment variable `name` of the test process, and so of the
// programs it starts from now on, to `value`; an empty value removes it.
void SetVariable(const std::string& name, const std::string& value);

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
