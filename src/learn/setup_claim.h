// The claim that vostel-init makes of a learned setup, checked by a reading
// of its own: the setup's bytes exactly as they will be written, read back
// by the setup reader and converted by vostel's code in memory; that control
// file and the one learned from are read whole as the Maximus compiler reads
// them and compared area by area (names, order, every value) and block by
// block (their lines as they stand).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "learn/listing.h"
#include "learn/setup_learner.h"

namespace vostel {

struct ClaimedSetup {
  std::string text;  // the setup file's bytes as they are written, CR LF line ends
  Listing listed;    // the learner's items, then the check's own
  std::vector<std::string> notes;
  // The last line: "Maximus reads the same 412 areas from both files; 409 of
  // 412 blocks byte for byte, 3 listed above", or what the compiler reads
  // differently.
  std::string summary;
  // The compiler reads the same areas from both files, every block comes
  // back as it stands, and nothing is listed.
  bool clean = false;
};

// Checks the learned setup against the control file it was learned from and
// gives the setup with the checked claim at its head; the check runs on the
// bytes that are written, the claim included.
// The control file is the one `learned` keeps, read as the sysop has it;
// the rest of `learned` is taken over.
// `fastecho_bytes` is read only where `learned.records` is none.
ClaimedSetup ClaimLearnedSetup(LearnedSetup learned, std::string_view control_name,
                               std::string_view fastecho_bytes, std::string_view fastecho_name);

}  // namespace vostel
