// An area as kept from the FastEcho file for output, and the list of them in
// file order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rt/large_block.h"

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

// A string of at most N - 1 bytes kept inside the record, so that keeping
// tens of thousands of areas costs no allocation per field. Every field that
// the FastEcho file gives has less room than that; a longer value is cut.
template <std::size_t N>
class InlineString {
 public:
  InlineString() = default;
  InlineString(std::string_view s) { assign(s); }  // NOLINT(google-explicit-constructor)
  InlineString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    size_ = static_cast<std::uint8_t>(std::min(s.size(), N - 1));
    std::memcpy(data_, s.data(), size_);
  }
  std::string_view view() const { return std::string_view(data_, size_); }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const InlineString& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const InlineString& s) {
    return os << s.view();
  }

 private:
  char data_[N - 1] = {};
  std::uint8_t size_ = 0;
};

struct AreaRec {
  InlineString<64> tag;
  InlineString<64> path;
  InlineString<64> desc;
  std::uint8_t type = 0;
  std::uint8_t storage = 0;
  std::uint8_t group = 0;
  std::uint16_t renmax = 0;
  std::uint16_t rendays = 0;
};

// Kept in a large block: a FastEcho file may hold 65,535 areas.
using AreaList = std::vector<AreaRec, LargeBlockAllocator<AreaRec>>;

}  // namespace vostel
