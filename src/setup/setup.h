// Folder setup/: the setup file and the state it fills. Uses rt/, base/ and
// template/; knows nothing of the FastEcho file or the writer.
//
// The setup state that the setup file fills: templates and tails per group,
// access levels, included groups, the order list and the exception blocks.
// It is fixed once the setup file has been read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/group_id.h"
#include "base/limits.h"
#include "rt/file.h"
#include "setup/exception_list.h"
#include "setup/str_pool.h"

namespace vostel {

// 33 slots of one kind (templates or tails): slot 0 the default, slot g + 1
// the group of index g. A slot has a block once a header line has named it,
// even when no line was stored in it.
struct SlotSet {
  std::array<std::optional<StrPool>, kSlotCount> slots;

  bool operator==(const SlotSet&) const = default;
};

struct Setup {
  std::array<std::string, kGroupCount> access;
  GroupMask included_groups = 0;
  SlotSet templates;
  SlotSet tails;
  StrPool order_list{kOrderListCapacity, "order list"};
  std::vector<std::uint64_t> order_line_numbers;  // the setup-file line of each order line
  ExceptionList exceptions;
  std::optional<FileId> file_id;  // the setup file, for the output file's check
};

// The state before the setup file is read: every access level "sysop",
// every slot without a block, nothing included, nothing ordered.
Setup InitSetupDefaults();

}  // namespace vostel
