// Folder learn/: learning a setup file from the control file a sysop already
// has, and the starter setup from a FastEcho file.
//
// Where the order lines that the order plan tries place each tag, by the
// converter's own placement (PlaceTags), kept from one list to the next: a
// list that changes a few lines of the one before places again only the
// tags that a changed line placed or that a new line matches.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class TagPlacement {
 public:
  static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

  // One order line (a mask, with or without a name token) and a key that
  // tells it from the lines around it: a line of the same key and text as
  // one of the list before is that line, unchanged.
  struct Line {
    std::size_t key;
    std::string text;
  };

  explicit TagPlacement(std::span<const std::string_view> tags) : tags_(tags) {}

  // Per tag, the index of the line that places it under `lines` (keys
  // strictly increasing), or kNowhere; valid until the next call.
  const std::vector<std::size_t>& Place(std::vector<Line> lines);

  // How many tags the last call placed again (all of them for a first
  // list, or one much changed).
  std::size_t placed_again() const { return placed_again_; }

 private:
  // Every tag placed under lines_ with PlaceTags.
  void PlaceAll();

  std::span<const std::string_view> tags_;
  std::vector<Line> lines_;
  std::vector<std::size_t> placed_;
  bool placed_once_ = false;
  std::size_t placed_again_ = 0;
};

}  // namespace vostel
