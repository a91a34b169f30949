#include "rt/aho_corasick.h"

namespace vostel {

std::uint32_t AhoCorasick::Add(std::string_view pattern, bool at_start, bool at_end) {
  auto [it, fresh] = id_of_.emplace(std::tuple(std::string(pattern), at_start, at_end),
                                    static_cast<std::uint32_t>(patterns_.size()));
  if (fresh) {
    patterns_.push_back(Pattern{std::string(pattern), at_start, at_end});
    next_.clear();
  }
  return it->second;
}

void AhoCorasick::Build() {
  class_of_.fill(0);
  width_ = 1;
  bool any_start = false;
  bool any_end = false;
  for (const Pattern& p : patterns_) {
    for (char c : p.bytes) {
      std::uint16_t& k = class_of_[static_cast<unsigned char>(c)];
      if (k == 0) k = static_cast<std::uint16_t>(width_++);
    }
    any_start = any_start || p.at_start;
    any_end = any_end || p.at_end;
  }
  start_class_ = any_start ? width_++ : 0;
  end_class_ = any_end ? width_++ : 0;

  // The trie of the patterns, the start and end of the text as symbols of
  // their own: 0 in next_ stands for no edge (no edge leads back to the
  // root), and the pattern that ends in each state, if any.
  constexpr std::uint32_t kNone = 0;
  constexpr std::uint32_t kNoPattern = 0xFFFFFFFFu;
  next_.assign(width_, kNone);
  std::vector<std::uint32_t> own(1, kNoPattern);
  auto step = [&](std::uint32_t state, std::uint32_t symbol) {
    const std::size_t edge = state * width_ + symbol;
    if (next_[edge] == kNone) {
      next_[edge] = static_cast<std::uint32_t>(own.size());
      own.push_back(kNoPattern);
      next_.resize(next_.size() + width_, kNone);
    }
    return next_[edge];
  };
  for (std::uint32_t id = 0; id < patterns_.size(); ++id) {
    const Pattern& p = patterns_[id];
    std::uint32_t state = 0;
    if (p.at_start) state = step(state, start_class_);
    for (char c : p.bytes) state = step(state, class_of_[static_cast<unsigned char>(c)]);
    if (p.at_end) state = step(state, end_class_);
    own[state] = id;
  }
  const std::size_t states = own.size();

  // Breadth first, so that the state a failure leads to is complete before
  // the states that fail to it: the edges missing in the trie go where the
  // failure state's edges go, and a state reports its own pattern and then
  // those of its failure state (which are shorter). The reports are laid out
  // in that order and placed by state afterwards.
  std::vector<std::uint32_t> fail(states, 0);
  std::vector<std::uint32_t> order;
  order.reserve(states);
  order.push_back(0);
  std::vector<std::uint32_t> first(states, 0), count(states, 0);
  std::vector<std::uint32_t> laid;
  for (std::size_t at = 0; at < order.size(); ++at) {
    const std::uint32_t s = order[at];
    first[s] = static_cast<std::uint32_t>(laid.size());
    if (own[s] != kNoPattern) laid.push_back(own[s]);
    if (s != 0) {
      const std::uint32_t f = fail[s];
      for (std::uint32_t k = 0; k < count[f]; ++k) {
        const std::uint32_t inherited = laid[first[f] + k];
        laid.push_back(inherited);
      }
    }
    count[s] = static_cast<std::uint32_t>(laid.size()) - first[s];
    for (std::uint32_t k = 0; k < width_; ++k) {
      std::uint32_t& edge = next_[s * width_ + k];
      const std::uint32_t fallback = s == 0 ? 0 : next_[fail[s] * width_ + k];
      if (edge == kNone) {
        edge = fallback;
      } else {
        fail[edge] = fallback;
        order.push_back(edge);
      }
    }
  }

  reports_at_.assign(states + 1, 0);
  reports_.clear();
  reports_.reserve(laid.size());
  for (std::size_t s = 0; s < states; ++s) {
    reports_at_[s] = static_cast<std::uint32_t>(reports_.size());
    reports_.insert(reports_.end(), laid.begin() + first[s], laid.begin() + first[s] + count[s]);
  }
  reports_at_[states] = static_cast<std::uint32_t>(reports_.size());
  for (std::uint32_t& edge : next_) {
    const bool reports = count[edge] != 0;
    edge *= width_;
    if (reports) edge |= kReports;
  }
  start_row_ = start_class_ == 0 ? 0 : next_[start_class_] & ~kReports;
}

}  // namespace vostel
