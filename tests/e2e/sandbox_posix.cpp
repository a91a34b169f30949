// Starting programs on POSIX: fork and exec, the standard handles on files of
// the sandbox, on /dev/full, closed, or standard output on a pipe.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "sandbox.h"

namespace e2e {
namespace fs = std::filesystem;
namespace {

// Opens what `stream` names as descriptor `fd` of the child; `captured` is
// the sandbox's file for it.
void Attach(int fd, Stream stream, const fs::path& captured) {
  if (stream == Stream::kClosed) {
    ::close(fd);
    return;
  }
  int opened = -1;
  if (stream == Stream::kFull) {
    opened = ::open("/dev/full", O_WRONLY);
  } else if (fd == 0) {
    // Captured input has no file behind it: the child reads an immediate end from /dev/null.
    opened = ::open("/dev/null", O_RDONLY);
  } else {
    opened = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (opened < 0) ::_exit(127);
  // open takes the lowest free number. With input closed, the file for descriptor 1 opens as 0, is
  // copied to 1, and closing 0 leaves input closed again. If the number already is fd, closing it
  // would lose the stream.
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// The argument list only borrows the strings' bytes, which live until execv replaces the process.
// execv returns only on failure, so the child then ends with 127, as after a failed chdir or open.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

RunResult Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  // A program ended by a signal has no exit status of its own; it gets 128 plus the signal, as in
  // a shell: SIGINT (2) gives 130.
  if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
    r.exit_code = 128 + r.signal;
  } else {
    r.exit_code = WEXITSTATUS(status);
  }
  return r;
}

}  // namespace

int ThisProcessId() { return static_cast<int>(::getpid()); }

void SetVariable(const std::string& name, const std::string& value) {
  // An empty value removes the variable, so none can be set to empty text here.
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

RunResult Sandbox::RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const Handles& handles) const {
  fs::path out_path = dir_ / ".stdout", err_path = dir_ / ".stderr";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir_.c_str()) != 0) ::_exit(127);
    // In the order 0, 1, 2, so that a closed handle stays closed.
    Attach(0, handles.in, {});
    Attach(1, handles.out, out_path);
    Attach(2, handles.err, err_path);
    // Zero means no limit. Both settings outlast execv. With SIGXFSZ ignored, a write past the
    // limit fails with EFBIG instead of ending the program.
    if (handles.file_size_limit != 0) {
      const struct rlimit limit = {handles.file_size_limit, handles.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, handles.limit_kills ? SIG_DFL : SIG_IGN);
    }
    Exec(program, args);
  }
  // Waiting first makes the captured files complete before they are read.
  RunResult r = Wait(pid);
  r.out = Read(".stdout");
  r.err = Read(".stderr");
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

RunResult Sandbox::RunCommandLine(const std::string&) const {
  throw std::logic_error("POSIX hands a program its arguments already split");
}

std::string Sandbox::ShortName(const std::string&) const {
  throw std::logic_error("POSIX file names have no short form");
}

RunResult Sandbox::RunReadingLines(const std::vector<std::string>& args, int lines,
                                   int signal) const {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
#ifdef F_SETPIPE_SZ
  ::fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
#endif
  fs::path err_path = dir_ / ".stderr";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir_.c_str()) != 0) ::_exit(127);
    ::close(pipe_ends[0]);
    Attach(0, Stream::kCaptured, {});
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[1]);
    Attach(2, Stream::kCaptured, err_path);
    Exec(VOSTEL_BINARY, args);
  }
  ::close(pipe_ends[1]);
  // One byte at a time, so that nothing behind the last line is taken.
  std::string out;
  // Also ends when the child closes its output, so a count above what it writes, such as 1000,
  // collects everything.
  for (int seen = 0; seen < lines;) {
    char c = 0;
    if (::read(pipe_ends[0], &c, 1) != 1) break;
    out.push_back(c);
    if (c == '\n') ++seen;
  }
  // Sent while the reading end is still open, so a child blocked on a full pipe meets this signal
  // before any SIGPIPE.
  if (signal != 0) ::kill(pid, signal);
  ::close(pipe_ends[0]);
  RunResult r = Wait(pid);
  r.out = out;
  r.err = Read(".stderr");
  fs::remove(err_path);
  return r;
}

}  // namespace e2e
