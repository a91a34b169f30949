// Builds FastEcho configuration files for tests, tools and benchmarks from a
// readable description: revision, counts, record sizes, extension blocks,
// area fields, and raw patches or a cut length for broken files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fetest {

struct Area {
  std::string tag;
  std::string path;
  std::string desc;
  std::uint8_t type = 0;     // 0 echomail, 1 netmail, 2-4 matrix
  std::uint8_t storage = 2;  // 1 *.msg, 2 squish, 7 passthrough
  std::uint8_t group = 0;    // 0 "A" ... 31 "6"
  std::uint16_t renmax = 0;
  std::uint16_t rendays = 0;
};

struct ExtensionBlock {
  std::uint16_t id = 0;
  std::uint32_t length = 0;  // data bytes written, and the length in its header
};

struct Patch {
  std::size_t offset = 0;
  std::string bytes;
};

struct FastEchoPlan {
  std::uint16_t revision = 6;
  std::uint16_t node_count = 0;
  std::uint16_t node_size = 256;         // header field 0x121E (revision 4 writes 282-byte nodes)
  std::uint16_t area_record_size = 190;  // header field 0x1216 (revision 4 writes 160-byte records)
  std::optional<std::uint16_t> area_count;  // default: the number of areas
  std::vector<ExtensionBlock> extensions;
  std::optional<std::uint32_t> extension_size;  // default: the blocks' total
  std::vector<Area> areas;
  std::vector<Patch> patches;
  std::optional<std::size_t> cut;  // keep only this many bytes
};

// The record bytes of one area in the layout of `revision` (4, else 6).
std::string EncodeAreaRecord(const Area& area, std::uint16_t revision, std::size_t size);

// The whole file.
std::string BuildFastEcho(const FastEchoPlan& plan);

// Reads a description (see tools/make_fastecho.cpp); throws
// std::runtime_error with the line number on a bad line.
FastEchoPlan ParseFastEchoDescription(const std::string& text);

}  // namespace fetest
