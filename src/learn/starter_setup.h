// The starter setup: a setup file made from a FastEcho file alone, with which
// vostel converts every area it can into blocks that the Maximus compiler
// reads as written. Templates by kind of area, access levels by group, names
// with a prefix per group, and a comment before each section.
#pragma once

#include <string>
#include <string_view>

#include "base/area.h"

namespace vostel {

// The setup for `records` (every area record of the file named
// `fastecho_name`, in file order), line feeds as line ends.
std::string MakeStarterSetup(const AreaList& records, std::string_view fastecho_name);

}  // namespace vostel
