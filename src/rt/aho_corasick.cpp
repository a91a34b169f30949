#include "rt/aho_corasick.h"

namespace vostel {

std::uint32_t AhoCorasick::Add(std::string_view pattern) {
  auto [it, fresh] =
      id_of_.emplace(std::string(pattern), static_cast<std::uint32_t>(patterns_.size()));
  if (fresh) {
    patterns_.emplace_back(pattern);
    next_.clear();
  }
  return it->second;
}

void AhoCorasick::Build() {
  class_of_.fill(0);
  width_ = 1;
  for (const std::string& p : patterns_) {
    for (char c : p) {
      std::uint16_t& k = class_of_[static_cast<unsigned char>(c)];
      if (k == 0) k = static_cast<std::uint16_t>(width_++);
    }
  }

  // The trie of the patterns: 0 in next_ stands for no edge (no edge leads
  // back to the root), and the pattern that ends in each state, if any.
  constexpr std::uint32_t kNone = 0;
  constexpr std::uint32_t kNoPattern = 0xFFFFFFFFu;
  next_.assign(width_, kNone);
  std::vector<std::uint32_t> own(1, kNoPattern);
  for (std::uint32_t id = 0; id < patterns_.size(); ++id) {
    std::uint32_t state = 0;
    for (char c : patterns_[id]) {
      const std::size_t edge = state * width_ + class_of_[static_cast<unsigned char>(c)];
      if (next_[edge] == kNone) {
        next_[edge] = static_cast<std::uint32_t>(own.size());
        own.push_back(kNoPattern);
        next_.resize(next_.size() + width_, kNone);
      }
      state = next_[edge];
    }
    own[state] = id;
  }
  const auto states = static_cast<std::uint32_t>(own.size());
  width_shift_ = 0;
  std::uint32_t odd = width_;
  while (odd % 2 == 0) {
    odd /= 2;
    ++width_shift_;
  }
  width_inverse_ = odd;  // Newton's steps double the bits that are right
  for (int i = 0; i < 5; ++i) width_inverse_ *= 2 - odd * width_inverse_;

  // Breadth first, so that the state a failure leads to is complete before
  // the states that fail to it: the edges missing in the trie go where the
  // failure state's edges go, and a state reports its own pattern and then
  // those of its failure state (which are shorter). The reports are laid out
  // in that order.
  std::vector<std::uint32_t> fail(states, 0);
  std::vector<std::uint32_t> order;
  order.reserve(states);
  order.push_back(0);
  std::vector<bool> edge_of_trie(next_.size(), false);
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
        edge_of_trie[s * width_ + k] = true;
        fail[edge] = fallback;
        order.push_back(edge);
      }
    }
  }

  // The states are numbered anew in that order, so that the states near the
  // root, which most bytes lead to, lie together; the reports are then laid
  // out by state already.
  std::vector<std::uint32_t> rank(states);
  for (std::uint32_t i = 0; i < states; ++i) rank[order[i]] = i;
  std::vector<std::uint32_t> table(next_.size());
  reports_at_.assign(states + 1, 0);
  for (std::uint32_t i = 0; i < states; ++i) {
    const std::uint32_t s = order[i];
    reports_at_[i] = first[s];
    for (std::uint32_t k = 0; k < width_; ++k) {
      const std::uint32_t to = next_[s * width_ + k];
      std::uint32_t entry = rank[to] * width_;
      if (count[to] != 0) entry |= kReports;
      if (own[to] != kNoPattern) entry |= kOwn;
      if (edge_of_trie[s * width_ + k]) entry |= kDeeper;
      table[i * width_ + k] = entry;
    }
  }
  reports_at_[states] = static_cast<std::uint32_t>(laid.size());
  reports_ = std::move(laid);
  next_ = std::move(table);
}

std::size_t AhoCorasick::Stops(std::string_view text, Stop* stops) const {
  const std::uint32_t* next = next_.data();
  const std::uint16_t* class_of = class_of_.data();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  std::size_t count = 0;
  std::uint32_t row = 0;
  for (const unsigned char* at = begin; at != end; ++at) {
    const std::uint32_t to = next[row + class_of[*at]];
    row = to & kRow;
    if ((to & kReports) != 0) {
      stops[count++] = Stop{StateOf(row), static_cast<std::uint32_t>(at - begin + 1)};
    }
  }
  return count;
}

std::size_t AhoCorasick::Prefixes(std::string_view text, std::uint32_t* ids) const {
  const std::uint32_t* next = next_.data();
  const std::uint16_t* class_of = class_of_.data();
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  std::size_t count = 0;
  std::uint32_t row = 0;
  for (; at != end; ++at) {
    const std::uint32_t to = next[row + class_of[*at]];
    if ((to & kDeeper) == 0) break;
    row = to & kRow;
    if ((to & kOwn) != 0) ids[count++] = reports_[reports_at_[StateOf(row)]];
  }
  return count;
}

std::size_t AhoCorasick::ReversedPrefixes(std::string_view text, std::uint32_t* ids) const {
  const std::uint32_t* next = next_.data();
  const std::uint16_t* class_of = class_of_.data();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* at = begin + text.size();
  std::size_t count = 0;
  std::uint32_t row = 0;
  while (at != begin) {
    const std::uint32_t to = next[row + class_of[*--at]];
    if ((to & kDeeper) == 0) break;
    row = to & kRow;
    if ((to & kOwn) != 0) ids[count++] = reports_[reports_at_[StateOf(row)]];
  }
  return count;
}

}  // namespace vostel
