// Fuzzes the FastEcho reader: the input is the FastEcho file's bytes, read
// with every group included.
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "fuzz_common.h"
#include "rt/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vostel::MemorySource source(bytes);
  vostel::CaptureConsole console;
  vostel::RunEndingInFatal([&] {
    vostel::FastEchoHeader header = vostel::ReadFastEchoHeader(source, console);
    // Half of the inputs without the skip notices, which dominate large files.
    vostel::ReadFastEchoAreas(source, header, vostel::kAllGroups, size % 2 == 0, console);
  });
  return 0;
}
