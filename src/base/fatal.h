// Folder base/: the program's shared vocabulary, used by every folder above
// it: the fatal error type and its reporting, the switches, group ids, the
// keyword lookup, the limits and the area record. Uses only rt/.
//
// Fatal errors: every error ends the run. The reporting functions build the
// finished message and throw it; the one handler in the driver prints it
// behind "vostel error: ", closes (and with -k deletes) the output file and
// ends the process with exit code 1.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rt/console.h"
#include "rt/format.h"
#include "rt/words.h"

namespace vostel {

// The one error type of the program: carries the finished message.
class Fatal : public std::exception {
 public:
  explicit Fatal(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Ends the run with the message `format` formatted with `args`. The format is
// a fixed text of the program; user data enters only as arguments.
template <typename... Args>
[[noreturn]] void FatalError(std::string_view format, const Args&... args) {
  throw Fatal(FormatToBuffer(format, args...));
}

// An error tied to a line of the setup file.
[[noreturn]] void SetupLineError(std::uint64_t line_number, std::string_view message,
                                 std::string_view argument);

// A state that the program's own checks rule out.
[[noreturn]] void InternalError(int number, std::string_view tag);

// Writes `text` to standard output; when the system does not take all of it
// (a full disk, a reader that has gone) the run ends with "cannot write
// standard output", so that a cut report or setup never passes for a whole one.
void OutTextOrFatal(Console& console, std::string_view text);
// The same for bytes written as they stand (OutBytesWhole).
void OutBytesOrFatal(Console& console, std::string_view bytes);

// The next word of the scan; a missing word is internal error 8.
std::string_view NextWordChecked(WordSplitter& words);

// Runs `body` and gives its result. Running out of memory ends the run with
// "not enough memory"; a fault of the program itself (a format that
// disagrees with its arguments) with internal error 0: still one message.
template <typename Body>
decltype(auto) WithFaultsAsFatal(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    FatalError("not enough memory");
  } catch (const std::logic_error& fault) {
    FatalError("internal error #%d (%s)", 0, fault.what());
  }
}

// Ends the process with `code`, all of it.
[[noreturn]] void EndProcess(int code);

}  // namespace vostel
