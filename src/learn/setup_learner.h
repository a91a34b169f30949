// Learning a setup file from a control file: per group the template that
// covers most of its blocks (area values as tokens where they stand) and the
// common last lines as its tail, each area's differences as its exception
// block, access levels from the ACS lines, and an order list in few lines
// that gives every area its place and name. The result is checked by running
// vostel's own code on it in memory; what it cannot reproduce is listed with
// the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"
#include "learn/listing.h"
#include "learn/setup_run.h"
#include "learn/source_blocks.h"
#include "maximus/control_file.h"

namespace vostel {

// The control file as the learner reads it, kept for the claim, which reads
// the same bytes: the sysop's file, without the UTF-8 byte-order mark it may
// begin with (vostel writes none; the compiler reads it as part of the first
// word).
struct LearnedControl {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

  // The bytes as the sysop has them, moved in.
  explicit LearnedControl(std::string bytes);

  bool marked = false;  // the sysop's file begins with the mark, which `file` lacks
  ControlFile file;
};

struct LearnedSetup {
  std::string text;                // the setup file, line feeds as line ends
  std::string body;                // the setup without the comments at its head
  Listing listed;                  // what the setup does not reproduce, and why
  std::vector<std::string> notes;  // said once: how the lines were compared
  std::string summary;             // "reproduces N of M blocks byte for byte ..."
  std::size_t common = 0;          // blocks of areas that both files hold
  std::size_t reproduced = 0;      // of them, those vostel writes the same
  // The MsgArea line numbers of the blocks that `listed` names, rising.
  std::vector<std::uint64_t> listed_blocks;
  // The control file learned from.
  std::shared_ptr<const LearnedControl> control;
  // The check's conversion of `body` (without where its blocks stand),
  // which the claim takes where the setup with its head converts the same.
  SetupConversion check;
  // Every record of the FastEcho file, which the claim's conversions take
  // instead of reading the file again.
  std::shared_ptr<const AreaList> records;
};

// Learns from the control file's bytes (named `control_name`), which the
// result keeps, and the FastEcho file's bytes, or every area record of it
// where they have been read already (then the bytes are not read, and may be
// empty). A control file that is empty, not text or without a MsgArea block,
// and a FastEcho file that does not read, end the run.
LearnedSetup LearnSetup(std::string control_bytes, std::string_view control_name,
                        std::string_view fastecho_bytes, std::string_view fastecho_name,
                        std::optional<AreaList> records = std::nullopt);

// The setup file's text: the comments at its head (where it comes from,
// what is listed and the last line, `summary`) and the body.
std::string LearnedSetupText(std::string_view control_name, std::string_view fastecho_name,
                             const Listing& listed, const std::vector<std::string>& notes,
                             std::string_view summary, std::string_view body);
// Those comments alone, line feeds as line ends.
std::string LearnedSetupHead(std::string_view control_name, std::string_view fastecho_name,
                             const Listing& listed, const std::vector<std::string>& notes,
                             std::string_view summary);

// The same from blocks already read and every area record of the FastEcho
// file.
LearnedSetup LearnFromBlocks(const SourceText& source, std::string_view control_name,
                             std::string_view fastecho_bytes, std::string_view fastecho_name,
                             AreaList records);

}  // namespace vostel
