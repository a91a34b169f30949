// The FastEcho configuration file's layout: the 4644-byte header, the chain
// of extension blocks and the node records that lie before the area records.
// Only the fields named here are read; nothing is ever written to the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "rt/byte_source.h"
#include "rt/console.h"
#include "rt/file.h"

namespace vostel {

constexpr std::size_t kFastEchoHeaderSize = 4644;
constexpr std::uint16_t kRevision4NodeSize = 282;
constexpr std::uint16_t kRevision4AreaSize = 160;

inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct FastEchoHeader {
  std::array<std::uint8_t, kFastEchoHeaderSize> bytes{};

  std::uint16_t revision() const { return Le16(&bytes[0x0000]); }
  std::uint16_t node_count() const { return Le16(&bytes[0x0006]); }
  std::uint16_t area_count() const { return Le16(&bytes[0x0008]); }
  std::uint16_t area_record_size() const { return Le16(&bytes[0x1216]); }
  std::uint16_t node_record_size() const { return Le16(&bytes[0x121E]); }
  std::uint32_t extension_size() const { return Le32(&bytes[0x1220]); }
  void set_revision(std::uint16_t r) {
    bytes[0] = static_cast<std::uint8_t>(r & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(r >> 8);
  }
};

// Reads exactly `count` bytes; 0 when all came, non-zero otherwise.
int ReadExact(ByteSource& source, void* buffer, std::size_t count);

// Announces and opens the FastEcho file; "FASTECHO config not found" when it
// does not open.
File OpenFastEchoFile(const std::string& path, Console& console);

// Reads and checks the header, reports the revision, and moves the source to
// the first area record. An unknown revision is kept as 6.
FastEchoHeader ReadFastEchoHeader(ByteSource& source, Console& console);

}  // namespace vostel
