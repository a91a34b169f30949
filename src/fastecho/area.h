// An area as kept from the FastEcho file for output, and the list of them in
// file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vostel {

// Area types.
constexpr std::uint8_t AT_ECHOMAIL = 0;
constexpr std::uint8_t AT_NETMAIL = 1;
constexpr std::uint8_t AT_MATRIX = 2;  // 2, 3 and 4 in the file
constexpr std::uint8_t AT_MATRIX_LAST = 4;

// Storage types.
constexpr std::uint8_t AS_MSG = 1;
constexpr std::uint8_t AS_SQUISH = 2;
constexpr std::uint8_t AS_PASSTHRU = 7;

struct AreaRec {
  std::string tag;
  std::string path;
  std::string desc;
  std::uint8_t type = 0;
  std::uint8_t storage = 0;
  std::uint8_t group = 0;
  std::uint16_t renmax = 0;
  std::uint16_t rendays = 0;
  std::string areanum;  // the Maximus name once the area is written; empty before
};

using AreaList = std::vector<AreaRec>;

}  // namespace vostel
