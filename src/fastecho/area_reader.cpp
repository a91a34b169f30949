/*
 * Reads FastEcho area records and decides which areas are kept. AreaRecordReader supplies the
 * records, DecodeAreaRecord turns the bytes of one into an AreaRec, and FateOf judges it by
 * storage type and group. ReadFastEchoAreas reads and chooses in one pass and reports what it
 * skips; ReadEveryAreaRecord followed by KeptAreas separates the reading from the choice. A failed
 * read and an empty choice end in FatalError.
 */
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
    // Low byte first: 0xF4 then 0x01 gives 500.
    return static_cast<std::uint16_t>(At(offset) | At(offset + 1) << 8);
  }
  // A string field: up to its NUL, or cut at the end of its room. A room that
  // runs past the record's end has a NUL where the record ends.
  std::string_view String(std::size_t offset, std::size_t room) const {
    if (offset >= size) return std::string_view();
    // Keeps the search for the NUL inside the record: a room of 56 at offset 0x52 (82) in a record
    // of 100 bytes becomes 18.
    room = std::min(room, size - offset);
    const char* start = reinterpret_cast<const char*>(bytes + offset);
    const void* nul = std::memchr(start, 0, room);
    std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : room;
    return std::string_view(start, length);
  }
};

}  // namespace

// Both layouts fill the same fields. A record that ends before a field leaves it zero or empty,
// because RecordBytes checks each offset against size.
AreaRec DecodeAreaRecord(const std::uint8_t* bytes, std::size_t size, std::uint16_t revision) {
  RecordBytes record{bytes, size};
  AreaRec area;
  if (revision == 4) {
    area.tag = record.String(0x00, 41);
    area.type = record.At(0x29);
    area.renmax = record.Le16At(0x2C);
    // The group is the upper five bits, so at most 31 here: 0x0B gives 1. The other layout has a
    // whole byte for it.
    area.group = static_cast<std::uint8_t>(record.At(0x2E) >> 3);
    area.storage = static_cast<std::uint8_t>(record.At(0x2F) & 0x07);
    area.rendays = record.Le16At(0x30);
    area.path = record.String(0x3A, 56);
    area.desc = record.String(0x72, 46);
  } else {
    area.tag = record.String(0x00, 61);
    area.group = record.At(0x3D);
    // One byte holds both storage and type: 0x12 is storage 2 and type 1.
    area.storage = static_cast<std::uint8_t>(record.At(0x3E) & 0x0F);
    area.type = static_cast<std::uint8_t>(record.At(0x3E) >> 4);
    area.rendays = record.Le16At(0x4C);
    area.renmax = record.Le16At(0x4E);
    area.path = record.String(0x52, 56);
    area.desc = record.String(0x8A, 52);
  }
  return area;
}

AreaRecordReader::AreaRecordReader(ByteSource& source, const FastEchoHeader& header)
    : source_(source),
      revision_(header.revision()),
      read_size_(kRevision4AreaSize),
      left_(header.area_count()) {
  if (revision_ != 4) {
    // At most kRevision6ReadMax bytes of a record are read; the remainder of its stated size goes
    // into pass_over_.
    read_size_ = std::min<std::size_t>(header.area_record_size(), kRevision6ReadMax);
    pass_over_ = static_cast<std::uint32_t>(header.area_record_size() - read_size_);
  }
  record_.resize(read_size_);
}

const std::uint8_t* AreaRecordReader::Copied() {
  if (ReadExact(source_, record_.data(), read_size_) != 0) FatalError("unable to read areas");
  return record_.data();
}

AreaFate FateOf(const AreaRec& area, GroupMask included) {
  if (area.storage == AS_MSG || area.storage == AS_SQUISH) {
    // Group 1 gives the bit 2. A group of 32 or more gets no bit and so is never included, and the
    // shift stays below 32.
    GroupMask bit = area.group < 32 ? GroupMask{1} << area.group : 0;
    return (included & bit) != 0 ? AreaFate::kKept : AreaFate::kGroupNotIncluded;
  }
  if (area.storage == AS_PASSTHRU) return AreaFate::kPassthrough;
  return AreaFate::kUnsupportedStorage;
}

const char* SkipReason(AreaFate fate) {
  switch (fate) {
    case AreaFate::kGroupNotIncluded:
      return "group not included";
    case AreaFate::kUnsupportedStorage:
      return "unsupported storage";
    default:
      // Null for kept and passthrough areas: ReadFastEchoAreas prints no skip line for them and
      // counts the passthrough ones instead.
      return nullptr;
  }
}

AreaList ReadEveryAreaRecord(ByteSource& source, const FastEchoHeader& header) {
  AreaRecordReader records(source, header);
  AreaList areas;
  areas.reserve(header.area_count());
  while (std::optional<AreaRec> area = records.Next()) areas.push_back(*area);
  return areas;
}

namespace {

void RequireKeptAreas(const AreaList& areas) {
  if (areas.empty()) FatalError("no areas to process!");
}

}  // namespace

AreaList KeptAreas(const AreaList& records, GroupMask included) {
  AreaList areas;
  // Ascending indexes into records, so the kept areas stay in the order they had there.
  std::vector<std::size_t> kept = KeptAreaIndexes(records, included);
  areas.reserve(kept.size());
  for (std::size_t r : kept) areas.push_back(records[r]);
  RequireKeptAreas(areas);
  return areas;
}

std::vector<std::size_t> KeptAreaIndexes(const AreaList& records, GroupMask included) {
  std::vector<std::size_t> kept;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (FateOf(records[r], included) == AreaFate::kKept) kept.push_back(r);
  }
  return kept;
}

AreaList ReadFastEchoAreas(ByteSource& source, const FastEchoHeader& header, GroupMask included,
                           bool quiet_skipped, Console& console) {
  AreaRecordReader records(source, header);
  AreaList areas;
  areas.reserve(header.area_count());
  unsigned passthru = 0;
  while (std::optional<AreaRec> area = records.Next()) {
    // The area's strings are views into the record's bytes until it is kept.
    AreaFate fate = FateOf(*area, included);
    if (fate == AreaFate::kPassthrough) ++passthru;
    const char* reason = SkipReason(fate);
    if (reason && !quiet_skipped) {
      console.Out("* skipping area %c:[%s]: %s\n", GroupChar(area->group), area->tag, reason);
    }
    if (fate == AreaFate::kKept) areas.push_back(*area);
  }
  console.Out("%u good areas readed in memory", static_cast<unsigned>(areas.size()));
  if (passthru != 0) console.Out(", %u passThru areas ignored", passthru);
  console.Out("\n");
  // Comes after the totals are printed, so a run that keeps nothing still shows its counts before
  // the error.
  RequireKeptAreas(areas);
  return areas;
}

}  // namespace vostel
