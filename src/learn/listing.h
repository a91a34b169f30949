// What a learned setup lists, item by item: each item its own text and,
// where many items end alike, a fixed text of the program that it ends with,
// held once for all of them and joined only where the item is said.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class Listing {
 public:
  // Gives each item's whole text; the one given last stays valid until the
  // iterator moves on.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const std::string& operator*() const {
      listing_->WholeInto(at_, whole_);
      return whole_;
    }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class Listing;
    const_iterator(const Listing& listing, std::size_t at) : listing_(&listing), at_(at) {}
    const Listing* listing_;
    std::size_t at_;
    mutable std::string whole_;
  };
  using iterator = const_iterator;
  using value_type = std::string;

  // `shared_end`, where given, is a fixed text of the program.
  void push_back(std::string text, std::string_view shared_end = {}) {
    items_.push_back(Item{std::move(text), shared_end});
  }
  void push_front(std::string text);
  // Keeps the first `count` items.
  void Truncate(std::size_t count);
  void reserve(std::size_t count) { items_.reserve(count); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // An item's whole text.
  std::string operator[](std::size_t i) const;
  // The same into `whole`, in the room it has.
  void WholeInto(std::size_t i, std::string& whole) const {
    whole.assign(items_[i].text).append(items_[i].shared_end);
  }
  std::string front() const { return (*this)[0]; }
  // An item's two parts, its own text and the end it shares, said one after
  // the other.
  std::string_view own_text(std::size_t i) const { return items_[i].text; }
  std::string_view shared_end(std::size_t i) const { return items_[i].shared_end; }

  const_iterator begin() const { return const_iterator(*this, 0); }
  const_iterator end() const { return const_iterator(*this, items_.size()); }

  // The same items, whole, in the same order.
  bool operator==(const Listing& other) const;
  bool operator==(const std::vector<std::string>& texts) const;

 private:
  struct Item {
    std::string text;
    std::string_view shared_end;
  };
  std::vector<Item> items_;
};

}  // namespace vostel
