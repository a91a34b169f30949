// How the Maximus control-file compiler will read a control file, line by
// line, as the control-file reader (maximus/) models it: every message the
// compiler prints, and every place where it silently takes something other
// than what the file means, each as one warning of a named check at the
// line where it comes. With the values that vostel wrote into each area's
// block, also what the compiler takes differently from those values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maximus/control_file.h"

namespace vostel {

// The two classes of finding: a warning where the compiler will read
// something other than what is written, or where the control file and the
// FastEcho file disagree about an area; a note where the file is read as
// written but differs from what the order list or the template suggests.
enum class FindingClass : std::uint8_t { kWarning, kNote };

// "warning" or "note".
std::string_view FindingClassName(FindingClass kind);

// What Maximus will read differently, at one line of the control file.
struct Warning {
  std::string_view check;  // a short name, as the manual lists it
  std::uint64_t line;      // 1-based, in the control file
  std::string text;        // the line as written (a long one cut, ending in "...")
  std::string message;     // what Maximus takes from it
  FindingClass kind = FindingClass::kWarning;
};

// One written area: where its lines stand in the control file and the
// values that its lines were expanded from.
struct WrittenBlock {
  std::size_t begin = 0, end = 0;  // its bytes in the control file
  std::string_view tag, path, desc, access, name;
  bool netmail = false;            // the FastEcho area type is netmail
  std::optional<Storage> storage;  // the FastEcho storage, *.MSG or Squish
};

// A warning and the block of the control file it belongs to.
struct FileWarning {
  Warning warning;
  std::optional<std::size_t> block;    // index into the file's blocks(); none at the top level
  std::optional<std::size_t> written;  // the written block whose lines hold it, when given
  // The file whose line it is: the one checked, or one that it includes.
  const ControlFile* file = nullptr;
};

// Every warning of a control file read by itself, in line order; those of a
// file that it includes after those up to its Include line.
std::vector<FileWarning> CheckControlFile(const ControlFile& file);

// Reads `file` (as vostel writes it), made of `blocks` one after the other in
// this order, and gives each block its warnings in line order.
std::vector<std::vector<Warning>> CheckControlFile(std::string_view file,
                                                   std::span<const WrittenBlock> blocks);

}  // namespace vostel
