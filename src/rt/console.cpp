#include "rt/console.h"

#include "rt/file.h"
#include "rt/line_sink.h"

namespace vostel {
namespace {

// Hands each chunk of the engine to a console handle as CR LF text.
class HandleSink : public Sink {
 public:
  HandleSink(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
  void Put(std::string_view chunk) override { write_(ToHandleText(chunk)); }

 private:
  std::function<void(std::string_view)> write_;
};

}  // namespace

void Console::Print(int handle, std::string_view format, std::span<const FmtArg> args) {
  HandleSink sink([this, handle](std::string_view bytes) { Write(handle, bytes); });
  FormatEngine(format, args, sink);
}

void StdConsole::Write(int handle, std::string_view bytes) { WriteStdHandle(handle, bytes); }

bool StdConsole::WriteWhole(int handle, std::string_view bytes) {
  return WriteStdHandle(handle, bytes);
}

void StringLineSink::WriteLine(std::string_view line) {
  text_ += ToHandleText(line);
  text_ += "\r\n";
}

}  // namespace vostel
