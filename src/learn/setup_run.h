// A run of vostel in memory: the setup read from its bytes, the FastEcho file
// read from its bytes with the areas the setup keeps, and the control file
// placed and written into memory by the same code as vostel's, with where
// each area's block stands in it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "learn/comparing_sink.h"
#include "setup/setup.h"

namespace vostel {

struct RunBlock {
  std::size_t record = 0;          // index among every record of the FastEcho file
  std::string name;                // the Maximus name it received
  std::size_t begin = 0, end = 0;  // its bytes in `output`
};

struct SetupRunResult {
  std::string output;            // the control file, CR LF lines
  std::vector<RunBlock> blocks;  // in the file's order
};

// Every error of the run ends it as vostel's would: the Fatal with vostel's
// message. `every_record`, where given, is ReadEveryRecord of the FastEcho
// file, read already: the kept areas are taken from it, and `fastecho_bytes`
// is not read (it may be empty).
SetupRunResult RunSetupInMemory(std::string_view setup_bytes, std::string_view fastecho_bytes,
                                const AreaList* every_record = nullptr);

// The same run in its two steps: the setup read from its bytes as vostel
// reads it (quietly), then the conversion of the setup read.
Setup ReadSetupInMemory(std::string_view setup_bytes);
SetupRunResult RunReadSetup(const Setup& setup, std::string_view fastecho_bytes,
                            const AreaList* every_record = nullptr);

// vostel's code on a setup's bytes: the setup read, where it reads, and the
// control file written, compared with a file as it was written, or the
// message vostel stops with.
struct SetupConversion {
  std::optional<Setup> setup;
  ComparedBytes output;              // none written where vostel stops
  std::optional<std::string> error;  // the message of the Fatal it stops with
  // The setup converts as the one of `before` given to ConvertSetup does:
  // the run is not made again, and `output` and `error` are empty; those of
  // `before` are this one's.
  bool as_before = false;
};

// Hears of each area's block as a conversion writes it, in the file's
// order, with the output so far; where the run then stops, it has heard of
// the blocks before the error.
using EachRunBlock = std::function<void(const RunBlock& block, const ComparedBytes& output)>;

// The setup read and converted, as RunSetupInMemory does, the control file
// compared with `compared_with` as it is written (which must outlive the
// result); an error ends nothing but is kept in the result. Where `before`
// read a setup that converts as the one read now (SameConversion), the
// conversion is not run. The setup's bytes are let go once read. Where the
// blocks' places are wanted, `each_block` hears of them; none are kept.
SetupConversion ConvertSetup(std::string setup_bytes, std::string_view fastecho_bytes,
                             std::string_view compared_with = {},
                             const AreaList* every_record = nullptr,
                             const SetupConversion* before = nullptr,
                             const EachRunBlock& each_block = {});
// The same on bytes that the caller keeps.
SetupConversion ConvertSetupText(std::string_view setup_bytes, std::string_view fastecho_bytes,
                                 std::string_view compared_with = {},
                                 const AreaList* every_record = nullptr,
                                 const SetupConversion* before = nullptr);

// Two setups that every conversion of one FastEcho file turns into the same
// control file and the same error: all that the conversion reads is the same
// (the setup-file line numbers of the order lines, which only vostel-explain
// shows, aside).
bool SameConversion(const Setup& a, const Setup& b);

// Every area record of a FastEcho file, kept or not, in file order; errors
// of the file end the run with vostel's messages.
AreaList ReadEveryRecord(std::string_view fastecho_bytes);

// The text with every line feed as CR LF, as setup files are written.
std::string WithCrLf(std::string_view text);
// `text` so, appended to `out`, which grows by exactly what it takes.
void AppendWithCrLf(std::string& out, std::string_view text);

}  // namespace vostel
