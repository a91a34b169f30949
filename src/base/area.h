// An area as kept from the FastEcho file for output, and the list of them in
// file order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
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

// An area: its strings are views, into the record it was read from or into
// the area list that holds it.
struct AreaRec {
  std::string_view tag;
  std::string_view path;
  std::string_view desc;
  std::uint8_t type = 0;
  std::uint8_t storage = 0;
  std::uint8_t group = 0;
  std::uint16_t renmax = 0;
  std::uint16_t rendays = 0;
};

// The areas kept for output, in file order. The list holds copies of their
// strings, packed one area after the other in a few large blocks: a FastEcho
// file may hold 65,535 areas, and the writer visits them out of file order.
class AreaList {
 public:
  AreaList() = default;
  AreaList(const AreaList&) = delete;
  AreaList& operator=(const AreaList&) = delete;
  AreaList(AreaList&&) noexcept = default;
  AreaList& operator=(AreaList&&) noexcept = default;

  // Room for `count` areas, and for their strings at a usual length, so that
  // a large list fills a few large blocks.
  void reserve(std::size_t count) {
    records_.reserve(count);
    first_block_ = std::max(kFirstBlock, std::min(count, kReserveMax) * kUsualText);
  }
  // Keeps `area` with copies of its strings.
  void push_back(const AreaRec& area) {
    std::size_t bytes = area.tag.size() + area.path.size() + area.desc.size();
    char* at = TextRoom(bytes);
    AreaRec kept = area;
    kept.tag = Keep(at, area.tag);
    kept.path = Keep(at, area.path);
    kept.desc = Keep(at, area.desc);
    records_.push_back(kept);
  }

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const AreaRec& operator[](std::size_t i) const { return records_[i]; }
  const AreaRec& at(std::size_t i) const { return records_.at(i); }

 private:
  // A block of text that grows no further once handed out, so that views
  // into it stay valid however many areas follow.
  struct TextBlock {
    char* data = nullptr;
    std::size_t size = 0;
    TextBlock(std::size_t n) : data(LargeBlockAllocator<char>().allocate(n)), size(n) {}
    TextBlock(TextBlock&& other) noexcept
        : data(std::exchange(other.data, nullptr)), size(other.size) {}
    TextBlock& operator=(TextBlock&&) = delete;
    TextBlock(const TextBlock&) = delete;
    ~TextBlock() {
      if (data) LargeBlockAllocator<char>().deallocate(data, size);
    }
  };
  static constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
  static constexpr std::size_t kLargestBlock = std::size_t{2} << 20;
  static constexpr std::size_t kUsualText = 64;  // bytes of tag, path and description
  static constexpr std::size_t kReserveMax = 65535;

  char* TextRoom(std::size_t bytes) {
    if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
      std::size_t size =
          blocks_.empty()
              ? first_block_
              : std::max(first_block_, std::min(blocks_.back().size * 2, kLargestBlock));
      blocks_.emplace_back(std::max(size, bytes));
      used_ = 0;
    }
    char* at = blocks_.back().data + used_;
    used_ += bytes;
    return at;
  }
  // An empty string too is kept as a view into the block, never a null one.
  static std::string_view Keep(char*& at, std::string_view s) {
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
    std::string_view kept(at, s.size());
    at += s.size();
    return kept;
  }

  std::vector<AreaRec, LargeBlockAllocator<AreaRec>> records_;
  std::vector<TextBlock> blocks_;
  std::size_t used_ = 0;
  std::size_t first_block_ = kFirstBlock;
};

}  // namespace vostel
