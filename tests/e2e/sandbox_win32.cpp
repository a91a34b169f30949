// Starting programs on Windows: CreateProcess with one command-line text, the
// standard handles on files of the sandbox, closed, or standard output on a
// pipe.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "sandbox.h"

namespace e2e {
namespace fs = std::filesystem;
namespace {

// Quotes an argument that holds a blank or a tab, or is empty, as a Windows
// shell does; a quotation mark inside an argument needs no escape.
std::string CommandLineOf(const std::string& program, const std::vector<std::string>& args) {
  std::string text = "\"" + program + "\"";
  for (const std::string& a : args) {
    text += ' ';
    text += a.empty() || a.find_first_of(" \t") != std::string::npos ? "\"" + a + "\"" : a;
  }
  return text;
}

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  void Reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_;
};

// A handle that the child inherits: the file for `stream`, or none.
HANDLE Open(Stream stream, bool input, const fs::path& captured) {
  if (stream == Stream::kClosed) return nullptr;
  if (stream == Stream::kFull) throw std::logic_error("Windows has no device that is always full");
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE h = input ? ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr)
                   : ::CreateFileA(captured.string().c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + captured.string());
  return h;
}

// Starts the program with the given standard handles; the handle of the
// process. Without a console of its own, so that no console host is started
// for it that would keep the handles open after the program has ended.
HANDLE Start(const std::string& program, std::string command_line, const fs::path& dir, HANDLE in,
             HANDLE out, HANDLE err, DWORD flags = DETACHED_PROCESS) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // Under wine on a loaded machine a start fails now and then (seen once in a
  // run of several hundred); the program never ran, so it is started again.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                         nullptr, dir.string().c_str(), &startup, &process)) {
      break;
    }
    if (attempt == kAttempts) {
      throw std::runtime_error("cannot start " + program + " (system error " +
                               std::to_string(::GetLastError()) + ")");
    }
    ::Sleep(100);
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

// Sends Ctrl-C to the processes of the console of `pid`, which this process
// joins; this process itself lets the event pass.
void SendCtrlC(DWORD pid) {
  static bool swallowing = ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  (void)swallowing;
  ::FreeConsole();
  if (!::AttachConsole(pid)) throw std::runtime_error("cannot join the console");
  ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

int WaitForExit(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return static_cast<int>(code);
}

// Runs `program` with `command_line` in the sandbox and collects what it
// wrote.
RunResult RunIn(const Sandbox& box, const std::string& program, const std::string& command_line,
                const Handles& handles) {
  fs::path out_path = box.dir() / ".stdout", err_path = box.dir() / ".stderr";
  RunResult r;
  {
    OwnedHandle in(Open(handles.in, true, {}));
    OwnedHandle out(Open(handles.out, false, out_path));
    OwnedHandle err(Open(handles.err, false, err_path));
    r.exit_code =
        WaitForExit(Start(program, command_line, box.dir(), in.get(), out.get(), err.get()));
  }
  r.out = box.Read(".stdout");
  r.err = box.Read(".stderr");
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

}  // namespace

int ThisProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

void SetVariable(const std::string& name, const std::string& value) {
  // The block that CreateProcess hands on when it is given none.
  ::SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

RunResult Sandbox::RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const Handles& handles) const {
  return RunIn(*this, program, CommandLineOf(program, args), handles);
}

RunResult Sandbox::RunCommandLine(const std::string& argument_text) const {
  return RunIn(*this, VOSTEL_BINARY, "vostel.exe " + argument_text, {});
}

std::string Sandbox::ShortName(const std::string& name) const {
  std::string long_path = Path(name);
  char buffer[MAX_PATH];
  DWORD length = ::GetShortPathNameA(long_path.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) throw std::runtime_error("no short name");
  return std::filesystem::path(std::string(buffer, length)).filename().string();
}

RunResult Sandbox::RunReadingLines(const std::vector<std::string>& args, int lines,
                                   int signal) const {
  if (signal != 0 && signal != SIGINT) throw std::logic_error("Windows sends only Ctrl-C (SIGINT)");
  fs::path err_path = dir_ / ".stderr";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 4096)) {
    throw std::runtime_error("cannot make a pipe");
  }
  OwnedHandle reader(read_end);
  // Only the writing end goes to the child: once this process closes the
  // reading end, no reader is left.
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE process = nullptr;
  {
    OwnedHandle writer(write_end);
    OwnedHandle in(Open(Stream::kCaptured, true, {}));
    OwnedHandle err(Open(Stream::kCaptured, false, err_path));
    // A console of its own, which this process joins to send the event.
    process = Start(VOSTEL_BINARY, CommandLineOf(VOSTEL_BINARY, args), dir_, in.get(), writer.get(),
                    err.get(), signal != 0 ? CREATE_NEW_CONSOLE : DETACHED_PROCESS);
  }
  RunResult r;
  for (int seen = 0; seen < lines;) {
    char c = 0;
    DWORD got = 0;
    if (!::ReadFile(reader.get(), &c, 1, &got, nullptr) || got != 1) break;
    r.out.push_back(c);
    if (c == '\n') ++seen;
  }
  if (signal != 0) SendCtrlC(::GetProcessId(process));
  reader.Reset();
  r.exit_code = WaitForExit(process);
  if (signal != 0) ::FreeConsole();
  r.err = Read(".stderr");
  std::error_code ec;
  fs::remove(err_path, ec);
  return r;
}

}  // namespace e2e
