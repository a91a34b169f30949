#include "learn/tag_placement.h"

#include <gtest/gtest.h>

#include <random>

#include "writer/order_resolver.h"

namespace vostel {
namespace {

// Where PlaceTags puts every tag under the whole list, as TagPlacement
// reports it.
std::vector<std::size_t> PlacedWhole(std::span<const TagPlacement::Line> lines,
                                     std::span<const std::string_view> tags) {
  std::vector<std::string> texts;
  for (const TagPlacement::Line& line : lines) texts.push_back(line.text);
  std::vector<std::optional<TagPlace>> places = PlaceTags(SplitOrderLines(texts), tags);
  std::vector<std::size_t> placed;
  for (const std::optional<TagPlace>& place : places)
    placed.push_back(place ? place->placing : TagPlacement::kNowhere);
  return placed;
}

// Lists that change a few lines at a time (a mask changed, a line cut in
// two, two joined, the closing "*" added or dropped, masks that tie, a
// name-only line) place every tag as the whole list does.
TEST(TagPlacementTest, AListChangedAFewLinesAtATimePlacesAsTheWholeList) {
  const char* heads[] = {"FIDO", "RU", "LOC"};
  const char* words[] = {"TALK", "FAQ", "CHAT"};
  std::vector<std::string> storage;
  for (int i = 0; i < 300; ++i) {
    storage.push_back(std::string(heads[i % 3]) + "." + std::to_string(100 + i) + "." +
                      words[(i / 3) % 3]);
  }
  std::vector<std::string_view> tags(storage.begin(), storage.end());
  const std::vector<std::string> masks = {
      "FIDO.*",   "RU.*",       "*.TALK", "*.FAQ",   "FIDO.1*", "RU.2??.*", "LOC.*.CHAT",
      "*.1*",     "*",          "*.2*",   "FIDO.*",  "@LOC.*",  "LOC.1*",   "RU.*.FAQ",
      storage[7], storage[150], "*T*",    "FIDO.2*", "*.CHAT",  "RU.1*"};
  std::mt19937 rng(7);
  for (int list = 0; list < 20; ++list) {
    TagPlacement placement(tags);
    std::vector<TagPlacement::Line> lines;
    for (std::size_t key = 0; key < 8; ++key)
      lines.push_back(TagPlacement::Line{key * 100, masks[rng() % masks.size()]});
    for (int step = 0; step < 30; ++step) {
      const std::vector<std::size_t>& placed = placement.Place(lines);
      ASSERT_EQ(placed, PlacedWhole(lines, tags)) << "list " << list << " step " << step;
      // The next list: one or two lines changed, cut, joined, added or dropped.
      for (unsigned change = 1 + rng() % 2; change > 0; --change) {
        std::size_t at = rng() % lines.size();
        switch (rng() % 4) {
          case 0:
            lines[at].text = masks[rng() % masks.size()];
            break;
          case 1:  // cut in two: a key between this one and the next
            if (at + 1 == lines.size() || lines[at + 1].key > lines[at].key + 1) {
              lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                           TagPlacement::Line{lines[at].key + 1, masks[rng() % masks.size()]});
            }
            break;
          case 2:  // joined with the next, under its own key
            if (lines.size() > 2 && at + 1 < lines.size()) {
              lines[at].text = masks[rng() % masks.size()];
              lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1);
            }
            break;
          default:  // the closing "*" added or dropped
            if (lines.back().key == 100000) {
              lines.pop_back();
            } else {
              lines.push_back(TagPlacement::Line{100000, "*"});
            }
        }
      }
    }
  }
}

TEST(TagPlacementTest, AFewChangedLinesPlaceFewTagsAgain) {
  std::vector<std::string> storage;
  for (int i = 0; i < 1000; ++i) storage.push_back("AREA." + std::to_string(1000 + i));
  std::vector<std::string_view> tags(storage.begin(), storage.end());
  TagPlacement placement(tags);
  std::vector<TagPlacement::Line> lines = {{0, "AREA.1*"}, {1, "AREA.15*"}, {2, "AREA.*"}};
  placement.Place(lines);
  EXPECT_EQ(placement.placed_again(), 1000u);
  // AREA.15* becomes AREA.150*: its 100 tags and the 10 that the new mask
  // matches are placed again, no other.
  lines[1].text = "AREA.150*";
  const std::vector<std::size_t>& placed = placement.Place(lines);
  EXPECT_EQ(placement.placed_again(), 100u);
  EXPECT_EQ(placed, PlacedWhole(lines, tags));
  EXPECT_EQ(placed[500], 1u);  // AREA.1500
  EXPECT_EQ(placed[510], 0u);  // AREA.1510
}

}  // namespace
}  // namespace vostel
