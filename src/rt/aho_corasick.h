// Many byte strings searched for at once (the Aho-Corasick automaton): one
// pass over a text, one table step per byte, finds every place where one of
// the strings ends; a walk from the start of a text finds those that begin
// it, in as many steps as the longest of them that does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vostel {

class AhoCorasick {
 public:
  // Adds a non-empty pattern and returns its id, the number of distinct
  // patterns added before it; a pattern added again keeps its first id.
  // Every Add discards what Build made.
  std::uint32_t Add(std::string_view pattern);
  std::size_t size() const { return patterns_.size(); }
  std::string_view pattern(std::uint32_t id) const { return patterns_[id]; }

  // Makes the automaton of the patterns added so far; the searches need it.
  void Build();

  // A place in a text where patterns end: the state of the automaton there,
  // and the position just past their last byte.
  struct Stop {
    std::uint32_t state;
    std::uint32_t end;
  };
  // The places in `text` where patterns end, by increasing end, written to
  // `stops`, which has room for text.size(); returns how many.
  std::size_t Stops(std::string_view text, Stop* stops) const;
  // The ids of the patterns that end at a stop, the longer first.
  std::span<const std::uint32_t> Patterns(const Stop& stop) const {
    return std::span<const std::uint32_t>(reports_.data() + reports_at_[stop.state],
                                          reports_at_[stop.state + 1] - reports_at_[stop.state]);
  }
  // The ids of the patterns that `text` begins with, the shorter first,
  // written to `ids`, which has room for text.size(); returns how many.
  std::size_t Prefixes(std::string_view text, std::uint32_t* ids) const;
  // The same for `text` read from its last byte to its first: with the
  // patterns given reversed, the ids of those that `text` ends with.
  std::size_t ReversedPrefixes(std::string_view text, std::uint32_t* ids) const;

  // Calls fn(id, end) for every occurrence of every pattern in `text`, where
  // `end` is the position just past its last byte: by increasing end, and at
  // one end the longer patterns first.
  template <typename Fn>
  void Scan(std::string_view text, Fn&& fn) const {
    std::vector<Stop> stops(text.size());
    const std::size_t count = Stops(text, stops.data());
    for (std::size_t i = 0; i < count; ++i) {
      for (std::uint32_t id : Patterns(stops[i])) fn(id, stops[i].end);
    }
  }

 private:
  // Set in a transition whose target state ends at least one pattern; ends
  // a pattern of its own (the first it reports); or lies one byte deeper in
  // the trie of the patterns (the transition is an edge of the trie).
  static constexpr std::uint32_t kReports = 0x80000000u;
  static constexpr std::uint32_t kOwn = 0x40000000u;
  static constexpr std::uint32_t kDeeper = 0x20000000u;
  static constexpr std::uint32_t kRow = kDeeper - 1;

  // The state whose row begins at `row`: rows are multiples of width_, so
  // the division is exact and takes a shift and a multiplication by the
  // inverse of the odd part of width_.
  std::uint32_t StateOf(std::uint32_t row) const { return (row >> width_shift_) * width_inverse_; }

  std::vector<std::string> patterns_;
  std::unordered_map<std::string, std::uint32_t> id_of_;

  // Bytes that no pattern holds share class 0; the others have a class each.
  std::array<std::uint16_t, 256> class_of_{};
  std::uint32_t width_ = 1;  // classes: the length of one row of next_
  std::uint32_t width_shift_ = 0;
  std::uint32_t width_inverse_ = 1;
  // The transitions: next_[s * width_ + class] is t * width_ for the state t
  // that state s goes to on a byte of that class, with the flags above.
  std::vector<std::uint32_t> next_;
  // The patterns that end in each state, longest first: reports_[reports_at_[s]]
  // up to reports_[reports_at_[s + 1]].
  std::vector<std::uint32_t> reports_at_;
  std::vector<std::uint32_t> reports_;
};

}  // namespace vostel
