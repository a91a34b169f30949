#include "fastecho/area_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fatal.h"

namespace vostel {
namespace {

// One record's bytes; those beyond its end read as zero.
struct RecordBytes {
  const std::uint8_t* bytes;
  std::size_t size;

  std::uint8_t At(std::size_t offset) const { return offset < size ? bytes[offset] : 0; }
  std::uint16_t Le16At(std::size_t offset) const {
    return static_cast<std::uint16_t>(At(offset) | At(offset + 1) << 8);
  }
  // A string field: up to its NUL, or cut at the end of its room. A room that
  // runs past the record's end has a NUL where the record ends.
  std::string_view String(std::size_t offset, std::size_t room) const {
    if (offset >= size) return std::string_view();
    room = std::min(room, size - offset);
    const char* start = reinterpret_cast<const char*>(bytes + offset);
    const void* nul = std::memchr(start, 0, room);
    std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : room;
    return std::string_view(start, length);
  }
};

}  // namespace

AreaRec DecodeAreaRecord(const std::uint8_t* bytes, std::size_t size, std::uint16_t revision) {
  RecordBytes record{bytes, size};
  AreaRec area;
  if (revision == 4) {
    area.tag = record.String(0x00, 41);
    area.type = record.At(0x29);
    area.renmax = record.Le16At(0x2C);
    area.group = static_cast<std::uint8_t>(record.At(0x2E) >> 3);
    area.storage = static_cast<std::uint8_t>(record.At(0x2F) & 0x07);
    area.rendays = record.Le16At(0x30);
    area.path = record.String(0x3A, 56);
    area.desc = record.String(0x72, 46);
  } else {
    area.tag = record.String(0x00, 61);
    area.group = record.At(0x3D);
    area.storage = static_cast<std::uint8_t>(record.At(0x3E) & 0x0F);
    area.type = static_cast<std::uint8_t>(record.At(0x3E) >> 4);
    area.rendays = record.Le16At(0x4C);
    area.renmax = record.Le16At(0x4E);
    area.path = record.String(0x52, 56);
    area.desc = record.String(0x8A, 52);
  }
  return area;
}

AreaList ReadFastEchoAreas(ByteSource& source, const FastEchoHeader& header, GroupMask included,
                           bool quiet_skipped, Console& console) {
  std::size_t read_size = kRevision4AreaSize;
  std::uint32_t pass_over = 0;
  if (header.revision() != 4) {
    read_size = std::min<std::size_t>(header.area_record_size(), kRevision6ReadMax);
    pass_over = static_cast<std::uint32_t>(header.area_record_size() - read_size);
  }
  std::vector<std::uint8_t> record(read_size);
  AreaList areas;
  areas.reserve(header.area_count());
  unsigned passthru = 0;
  for (unsigned n = 0; n < header.area_count(); ++n) {
    // Most records lie whole in the source's buffer and are decoded there.
    const std::uint8_t* bytes = source.Borrow(read_size);
    if (bytes == nullptr) {
      if (ReadExact(source, record.data(), read_size) != 0) FatalError("unable to read areas");
      bytes = record.data();
    }
    // The area's strings are views into those bytes until it is kept.
    AreaRec area = DecodeAreaRecord(bytes, read_size, header.revision());
    const char* reason = nullptr;
    bool keep = false;
    if (area.storage == AS_MSG || area.storage == AS_SQUISH) {
      GroupMask bit = area.group < 32 ? GroupMask{1} << area.group : 0;
      keep = (included & bit) != 0;
      if (!keep) reason = "group not included";
    } else if (area.storage == AS_PASSTHRU) {
      ++passthru;
    } else {
      reason = "unsupported storage";
    }
    if (reason && !quiet_skipped) {
      console.Out("* skipping area %c:[%s]: %s\n", GroupChar(area.group), area.tag, reason);
    }
    if (keep) areas.push_back(area);
    if (pass_over != 0) source.Skip(pass_over);
  }
  console.Out("%u good areas readed in memory", static_cast<unsigned>(areas.size()));
  if (passthru != 0) console.Out(", %u passThru areas ignored", passthru);
  console.Out("\n");
  if (areas.empty()) FatalError("no areas to process!");
  return areas;
}

}  // namespace vostel
