/*
 * Words the shared error messages and throws them through FatalError, so a failed write or a
 * used-up word scan unwinds the stack instead of returning a status.
 */
#include "base/fatal.h"

#include <cstdlib>

namespace vostel {

void SetupLineError(std::uint64_t line_number, std::string_view message,
                    std::string_view argument) {
  FatalError("(on config line %u): %s (%s)", line_number, message, argument);
}

void InternalError(int number, std::string_view tag) {
  FatalError("internal error #%d (%s)", number, tag);
}

namespace {

[[noreturn]] void StandardOutputFailed() { FatalError("cannot write standard output"); }

}  // namespace

void OutTextOrFatal(Console& console, std::string_view text) {
  if (!console.OutTextWhole(text)) StandardOutputFailed();
}

void OutBytesOrFatal(Console& console, std::string_view bytes) {
  if (!console.OutBytesWhole(bytes)) StandardOutputFailed();
}

std::string_view NextWordChecked(WordSplitter& words) {
  std::optional<std::string_view> word = words.Next();
  // InternalError throws, so the dereference below is reached only with a word present.
  if (!word) InternalError(8, "full memory crash, boom & bang");
  return *word;
}

// std::exit runs static destructors and flushes C streams, but destroys no locals of the calling
// functions.
void EndProcess(int code) { std::exit(code); }

}  // namespace vostel
