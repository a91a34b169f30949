// Folder fastecho/: the FastEcho file (header, extension blocks, area
// records). Uses rt/ and base/; knows nothing of the setup file or the writer.
//
// The area records of the FastEcho file: the fields that the output needs,
// taken by the layout of revision 4 or 6, and the areas kept by storage type
// and included group, in file order.
#pragma once

#include <cstdint>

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

// Reads every area record from the source, which stands at the first one.
// Skipped areas are noted unless `quiet_skipped`; no area kept ends the run.
AreaList ReadFastEchoAreas(ByteSource& source, const FastEchoHeader& header, GroupMask included,
                           bool quiet_skipped, Console& console);

}  // namespace vostel
