// Many byte strings searched for at once (the Aho-Corasick automaton): one
// pass over a text, one table step per byte, reports every place where one of
// the strings ends. A string may be tied to the start or the end of the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vostel {

class AhoCorasick {
 public:
  // Adds a non-empty pattern and returns its id, the number of distinct
  // patterns added before it; a pattern added again keeps its first id. A
  // pattern `at_start` occurs only at the start of a text, one `at_end` only
  // at its end. Every Add discards what Build made.
  std::uint32_t Add(std::string_view pattern, bool at_start = false, bool at_end = false);
  std::size_t size() const { return patterns_.size(); }
  std::string_view pattern(std::uint32_t id) const { return patterns_[id].bytes; }

  // Makes the automaton of the patterns added so far; Scan needs it.
  void Build();

  // Calls fn(id, end) for every occurrence of every pattern in `text`, where
  // `end` is the position just past its last byte: by increasing end, and at
  // one end the longer patterns first.
  template <typename Fn>
  void Scan(std::string_view text, Fn&& fn) const {
    const std::uint32_t* next = next_.data();
    const std::uint16_t* class_of = class_of_.data();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::uint32_t row = start_row_;
    for (const char* at = begin; at != end; ++at) {
      row = next[row + class_of[static_cast<unsigned char>(*at)]];
      if ((row & kReports) != 0) {
        row &= ~kReports;
        Report(row, static_cast<std::size_t>(at - begin) + 1, fn);
      }
    }
    if (end_class_ != 0) {
      row = next[row + end_class_];
      if ((row & kReports) != 0) Report(row & ~kReports, text.size(), fn);
    }
  }

 private:
  // Set in a transition whose target state ends at least one pattern.
  static constexpr std::uint32_t kReports = 0x80000000u;

  template <typename Fn>
  void Report(std::uint32_t row, std::size_t end, Fn& fn) const {
    const std::uint32_t state = row / width_;
    for (std::uint32_t k = reports_at_[state]; k < reports_at_[state + 1]; ++k)
      fn(reports_[k], end);
  }

  struct Pattern {
    std::string bytes;
    bool at_start;
    bool at_end;
  };
  std::vector<Pattern> patterns_;
  std::map<std::tuple<std::string, bool, bool>, std::uint32_t> id_of_;

  // Bytes that no pattern holds share class 0; the others have a class each,
  // and the start and the end of the text have one when a pattern is tied
  // to them.
  std::array<std::uint16_t, 256> class_of_{};
  std::uint32_t start_class_ = 0;  // 0: none
  std::uint32_t end_class_ = 0;    // 0: none
  std::uint32_t width_ = 1;        // classes: the length of one row of next_
  // The transitions: next_[s * width_ + class] is t * width_ for the state t
  // that state s goes to on a byte of that class, with kReports if t ends a
  // pattern.
  std::vector<std::uint32_t> next_;
  std::uint32_t start_row_ = 0;  // the row after the start of the text
  // The patterns that end in each state, longest first: reports_[reports_at_[s]]
  // up to reports_[reports_at_[s + 1]].
  std::vector<std::uint32_t> reports_at_;
  std::vector<std::uint32_t> reports_;
};

}  // namespace vostel
