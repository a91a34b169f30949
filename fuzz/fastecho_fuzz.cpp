// Fuzzes the FastEcho reader. The header's fields that the reader looks at
// come from the first bytes of the input, the rest of the file (extension
// blocks, node records, area records) from the bytes after them, so that an
// input declares at most 255 areas and costs little while reaching every
// record layout:
//   revision (2 bytes), area count (1), node count (1), node record size (2),
//   area record size (2), extension size (4), 1 byte whose low bit keeps the
//   skip notices quiet; all numbers little-endian.
// A shorter input is read as a whole file, a header cut short.
#include <array>
#include <cstring>
#include <string>

#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "fuzz_common.h"
#include "rt/byte_source.h"

namespace {

constexpr std::size_t kControlBytes = 13;

// Where the fields taken from the input stand in the header, and how many
// bytes of the input each takes (a count of one byte leaves its high byte 0).
struct Field {
  std::size_t offset;
  std::size_t bytes;
};
constexpr std::array<Field, 6> kFields = {{
    {0x0000, 2},  // revision
    {0x0008, 1},  // area count
    {0x0006, 1},  // node count
    {0x121E, 2},  // node record size
    {0x1216, 2},  // area record size
    {0x1220, 4},  // extension size
}};

void Read(std::string_view bytes, bool quiet) {
  vostel::MemorySource source(bytes);
  vostel::CaptureConsole console;
  vostel::RunEndingInFatal([&] {
    vostel::FastEchoHeader header = vostel::ReadFastEchoHeader(source, console);
    vostel::ReadFastEchoAreas(source, header, vostel::kAllGroups, quiet, console);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < kControlBytes) {
    Read(input, false);
    return 0;
  }
  std::string file(vostel::kFastEchoHeaderSize, '\0');
  std::size_t at = 0;
  for (const Field& field : kFields) {
    std::memcpy(&file[field.offset], data + at, field.bytes);
    at += field.bytes;
  }
  const bool quiet = (data[at] & 1) != 0;
  file.append(input.substr(kControlBytes));
  Read(file, quiet);
  return 0;
}
