// Folder fastecho/: the FastEcho file (header, extension blocks, area
// records). Uses rt/ and base/; knows nothing of the setup file or the writer.
//
// The area records of the FastEcho file: the fields that the output needs,
// taken by the layout of revision 4 or 6, and the areas kept by storage type
// and included group, in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/area.h"
#include "base/group_id.h"
#include "fastecho/header.h"
#include "rt/byte_source.h"
#include "rt/console.h"

namespace vostel {

constexpr std::size_t kRevision6ReadMax = 190;

// The area taken from one record's bytes (missing bytes read as zero). Its
// strings are views into `bytes`.
AreaRec DecodeAreaRecord(const std::uint8_t* bytes, std::size_t size, std::uint16_t revision);

// The area records one after the other, from a source that stands at the
// first one. A record cut short ends the run with "unable to read areas".
class AreaRecordReader {
 public:
  AreaRecordReader(ByteSource& source, const FastEchoHeader& header);
  // The next area, none after the last. Its strings are views that stay
  // valid until the next call.
  std::optional<AreaRec> Next() {
    // The rest of the record before is passed over only now, so that the
    // strings of its area stayed valid.
    if (pass_over_due_) {
      source_.Skip(pass_over_);
      pass_over_due_ = false;
    }
    if (left_ == 0) return std::nullopt;
    --left_;
    // Most records lie whole in the source's buffer and are decoded there.
    const std::uint8_t* bytes = source_.Borrow(read_size_);
    if (bytes == nullptr) bytes = Copied();
    pass_over_due_ = pass_over_ != 0;
    return DecodeAreaRecord(bytes, read_size_, revision_);
  }

 private:
  // Reads the record into record_; a record cut short ends the run.
  const std::uint8_t* Copied();

  ByteSource& source_;
  std::uint16_t revision_;
  std::size_t read_size_;
  std::uint32_t pass_over_ = 0;
  bool pass_over_due_ = false;
  unsigned left_;
  std::vector<std::uint8_t> record_;
};

// Whether an area is kept for output, or why not.
enum class AreaFate { kKept, kGroupNotIncluded, kUnsupportedStorage, kPassthrough };
AreaFate FateOf(const AreaRec& area, GroupMask included);
// The reason that the skip notice gives; none for a kept or passthrough area.
const char* SkipReason(AreaFate fate);

// Every area record from the source, which stands at the first one, kept or
// not, in file order. Their strings are views into the bytes the source
// borrows out: for a source over the whole file.
AreaList ReadEveryAreaRecord(ByteSource& source, const FastEchoHeader& header);

// The indexes among `records` (every record, in file order) of the areas
// kept when the `included` groups are: those that the reader below keeps.
std::vector<std::size_t> KeptAreaIndexes(const AreaList& records, GroupMask included);

// The areas of `records` (every record, in file order) that the reader below
// keeps when the `included` groups are, without a word; no area kept ends the
// run as there.
AreaList KeptAreas(const AreaList& records, GroupMask included);

// Reads every area record from the source, which stands at the first one.
// Skipped areas are noted unless `quiet_skipped`; no area kept ends the run.
AreaList ReadFastEchoAreas(ByteSource& source, const FastEchoHeader& header, GroupMask included,
                           bool quiet_skipped, Console& console);

}  // namespace vostel
