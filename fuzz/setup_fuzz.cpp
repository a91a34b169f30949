// Fuzzes the setup file reader: the input is the setup file's bytes.
#include "fuzz_common.h"
#include "rt/byte_source.h"
#include "rt/text_file.h"
#include "setup/setup_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vostel::MemorySource source(bytes);
  vostel::TextReader reader(source);
  vostel::CaptureConsole console;
  vostel::OptionFlags flags;
  flags.show_setup = flags.show_order = flags.show_exceptions = true;
  vostel::RunEndingInFatal([&] { vostel::ReadSetupText(reader, flags, console); });
  return 0;
}
