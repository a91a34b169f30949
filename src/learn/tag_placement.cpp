#include "learn/tag_placement.h"

#include <utility>

#include "writer/order_resolver.h"

namespace vostel {
namespace {

std::vector<std::string> TextsOf(std::span<const TagPlacement::Line> lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const TagPlacement::Line& line : lines) texts.push_back(line.text);
  return texts;
}

// The lines of `before` kept in `after` (same key and text), by a walk over
// both lists in key order: where each is now, or kNowhere; the texts of the
// others of `after` go to `fresh`.
std::vector<std::size_t> KeptLines(std::span<const TagPlacement::Line> before,
                                   std::span<const TagPlacement::Line> after,
                                   std::vector<std::string>& fresh) {
  std::vector<std::size_t> now(before.size(), TagPlacement::kNowhere);
  for (std::size_t i = 0, j = 0; j < after.size();) {
    if (i < before.size() && before[i].key < after[j].key) {
      ++i;
    } else if (i < before.size() && before[i].key == after[j].key &&
               before[i].text == after[j].text) {
      now[i++] = j++;
    } else {
      fresh.push_back(after[j++].text);
    }
  }
  return now;
}

}  // namespace

void TagPlacement::PlaceAll() {
  std::vector<std::string> texts = TextsOf(lines_);
  std::vector<std::optional<TagPlace>> places = PlaceTags(SplitOrderLines(texts), tags_);
  placed_.assign(tags_.size(), kNowhere);
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    if (places[t]) placed_[t] = places[t]->placing;
  }
  placed_again_ = tags_.size();
}

const std::vector<std::size_t>& TagPlacement::Place(std::vector<Line> lines) {
  std::vector<Line> before = std::exchange(lines_, std::move(lines));
  if (!placed_once_) {
    placed_once_ = true;
    PlaceAll();
    return placed_;
  }
  std::vector<std::string> fresh;
  const std::vector<std::size_t> now = KeptLines(before, lines_, fresh);
  // A list much changed is placed whole, and so is one with a new mask of
  // wildcards alone, which matches about every tag: finding the tags that
  // the new lines match would cost about as much again.
  const std::vector<OrderLine> fresh_lines = SplitOrderLines(fresh);
  bool vague = false;
  for (const OrderLine& line : fresh_lines) {
    vague = vague || line.mask.find_first_not_of("*?") == std::string_view::npos;
  }
  if (vague || 2 * fresh.size() > lines_.size()) {
    PlaceAll();
    return placed_;
  }
  // Placing is the first line of the highest count among those that match
  // a tag, the count a matter of the mask and the tag alone: a tag stays
  // under its line while that line is kept and no new line matches it.
  // Those that a new line matches, or whose line is gone, are placed again.
  std::vector<std::optional<TagPlace>> by_fresh;
  if (!fresh.empty()) by_fresh = PlaceTags(fresh_lines, tags_);
  std::vector<std::string_view> again;
  std::vector<std::size_t> again_at;
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    const std::size_t line = placed_[t];
    const bool kept = line != kNowhere && now[line] != kNowhere;
    if ((!by_fresh.empty() && by_fresh[t]) || (line != kNowhere && !kept)) {
      again.push_back(tags_[t]);
      again_at.push_back(t);
    } else if (kept) {
      placed_[t] = now[line];
    }
  }
  placed_again_ = again.size();
  if (again.empty()) return placed_;
  std::vector<std::string> texts = TextsOf(lines_);
  std::vector<std::optional<TagPlace>> places = PlaceTags(SplitOrderLines(texts), again);
  for (std::size_t k = 0; k < again.size(); ++k) {
    placed_[again_at[k]] = places[k] ? places[k]->placing : kNowhere;
  }
  return placed_;
}

}  // namespace vostel
