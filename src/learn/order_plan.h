// Folder learn/: learning a setup file from the control file a sysop already
// has, and the starter setup from a FastEcho file. Uses the folders below it;
// nothing but the programs includes it.
//
// The order list that places and names areas as wished: a run of areas that
// stand in the FastEcho file's order and whose names step one to the next is
// one line, under a mask of what their tags share (a common beginning or
// end, both, a dotted word inside, "?" columns); runs of one mask that only
// a name parts are one line and a name-only line; the areas that no wish
// names follow at the end, under "*". Every list tried is judged by the
// converter's own placement (PlaceTags): a line that places other areas, or
// loses some of its own, tries another mask or is cut in two where its tags
// part; once each line places its areas alone, neighbours are joined and
// masks cut back wherever the placement stays so, and further where the
// lines are a few bytes over the order list. A list whose mending is slow
// (many rounds, or lines given up) is planned again with conflicts that
// last ended sooner, or masks stepped down further, and the best plan kept. A list tried is placed
// again only where it changed (TagPlacement).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"

namespace vostel {

// One area where it is wished: its index among the areas vostel keeps and
// the Maximus name it is to receive.
struct OrderWish {
  std::size_t area = 0;
  std::string name;
};

// What the lines do with a wish.
enum class WishFate {
  kKept,     // placed and named as wished
  kNoRoom,   // its line did not fit: the area follows the rest
  kTangled,  // a line of its own places other areas too (another area has its tag)
};

struct OrderPlan {
  std::vector<std::string> lines;  // the order lines, in order
  std::vector<WishFate> fates;     // per wish
  // The name the first area that no wish names receives ("" when every area
  // is wished).
  std::string rest_name;
  std::size_t bytes = 0;  // what the lines take of the order list
};

// Whether an area can be wished at all: its tag must stand as a mask of its
// own on an order line (a word without wildcards that begins neither with
// "@" nor with ";").
bool TagFitsOrderLine(std::string_view tag);

// Whether `name` can be given on an order line and stepped on after its area
// (at most 9 characters, and so is its successor).
bool NameFitsOrderLine(std::string_view name);

// The lines for `wishes` (in writing order, each area once, names that fit
// and differ ignoring case, tags that fit) over the areas with `tags` (every
// area vostel keeps, in file order), within `capacity` bytes: a wish whose
// line does not fit is given up, and its area follows the rest.
OrderPlan PlanOrderList(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                        std::size_t capacity = kOrderListCapacity);

}  // namespace vostel
