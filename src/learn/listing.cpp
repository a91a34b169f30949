/*
 * Adds to the front of a listing, cuts its end and compares it by whole texts, each joined from an
 * item's own text and its shared end.
 */
#include "learn/listing.h"

namespace vostel {

void Listing::push_front(std::string text) {
  // Room for one more, exactly: the listing may be long.
  items_.reserve(items_.size() + 1);
  // Moves every item already there, so each call costs time in proportion to the listing's size.
  items_.insert(items_.begin(), Item{std::move(text), {}});
}

void Listing::Truncate(std::size_t count) {
  if (count < items_.size()) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(count), items_.end());
  }
}

std::string Listing::operator[](std::size_t i) const {
  std::string whole;
  whole.reserve(items_[i].text.size() + items_[i].shared_end.size());
  WholeInto(i, whole);
  return whole;
}

bool Listing::operator==(const Listing& other) const {
  if (size() != other.size()) return false;
  // Both buffers are refilled per item. Comparing joined texts makes "ab" + "c" equal to "a" +
  // "bc".
  std::string mine, theirs;
  for (std::size_t i = 0; i < size(); ++i) {
    WholeInto(i, mine);
    other.WholeInto(i, theirs);
    if (mine != theirs) return false;
  }
  return true;
}

bool Listing::operator==(const std::vector<std::string>& texts) const {
  if (size() != texts.size()) return false;
  std::string mine;
  for (std::size_t i = 0; i < size(); ++i) {
    WholeInto(i, mine);
    if (mine != texts[i]) return false;
  }
  return true;
}

}  // namespace vostel
