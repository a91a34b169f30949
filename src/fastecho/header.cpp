/*
 * Opens the configuration file and walks a byte source from the start of its header to the first
 * area record. ReadFastEchoHeader fills the fixed header through ReadExact, then steps over the
 * extension blocks and the node records. These steps share the position of one source, so their
 * order is fixed, and the source must stand at the header when the call begins. Errors end in
 * FatalError, not in a returned status.
 */
#include "fastecho/header.h"

#include "base/fatal.h"

namespace vostel {

int ReadExact(ByteSource& source, void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // A read may bring fewer bytes than asked for, so the loop continues behind what has come.
    std::ptrdiff_t got = source.Read(out + done, count - done);
    if (got <= 0) return 1;
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

File OpenFastEchoFile(const std::string& path, Console& console) {
  console.Out("Reading FASTECHO configuration file (%s)\n", path);
  std::optional<File> file = File::OpenRead(path);
  if (!file) FatalError("FASTECHO config not found");
  return std::move(*file);
}

FastEchoHeader ReadFastEchoHeader(ByteSource& source, Console& console) {
  FastEchoHeader header;
  if (ReadExact(source, header.bytes.data(), header.bytes.size()) != 0) {
    FatalError("config file corrupted");
  }
  if (header.area_count() == 0) FatalError("no areas defined");
  console.Out("Fastecho configuration revision %d\n", static_cast<std::int16_t>(header.revision()));
  std::uint16_t node_size = kRevision4NodeSize;
  if (header.revision() != 4) {
    if (header.revision() != 6) {
      console.Out("UNKNOWN REVISION! PROGRAM MAY WORK INCORRECTLY!!!\n");
      header.set_revision(6);
    }
    node_size = header.node_record_size();
  }
  std::uint32_t total = 0;
  // Each block's six-byte head counts towards the total: with an extension size of 20, one block
  // of length 14 ends the loop.
  while (total < header.extension_size()) {
    std::uint8_t block[6];
    if (ReadExact(source, block, sizeof block) != 0) FatalError("config file corrupted");
    std::uint32_t length = Le32(&block[2]);
    source.Skip(length);
    total += length + 6;  // 32-bit arithmetic, as the file format counts
  }
  std::uint32_t nodes = static_cast<std::uint32_t>(header.node_count()) * node_size;
  std::uint64_t position = source.Skip(nodes);
  console.Out("Area list found at offset %04lX (%u areas)\n",
              static_cast<std::uint32_t>(position & 0xFFFFFFFFu), header.area_count());
  return header;
}

}  // namespace vostel
