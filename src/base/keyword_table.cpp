#include "base/keyword_table.h"

#include <stdexcept>

namespace vostel {

KeywordTable::KeywordTable(std::span<const std::string_view> words)
    : entries_(words.size()), next_(words.size(), 0) {
  if (words.size() > kMost) throw std::logic_error("a keyword table of too many words");
  // Each bucket's words in the order given, so that the first of two equal
  // words is found.
  for (std::size_t i = words.size(); i-- > 0;) {
    std::string_view word = words[i];
    if (word.empty() || word.size() > kLongest) {
      throw std::logic_error("a keyword table's word is empty or too long");
    }
    Entry& entry = entries_[i];
    for (std::size_t c = 0; c < word.size(); ++c) {
      bool letter = (word[c] >= 'a' && word[c] <= 'z') || (word[c] >= 'A' && word[c] <= 'Z');
      entry.mask[c] = letter ? '\x20' : '\0';
      entry.lower[c] = static_cast<char>(word[c] | entry.mask[c]);
    }
    std::uint8_t& first = first_[Bucket(word)];
    next_[i] = first;
    first = static_cast<std::uint8_t>(i + 1);
  }
}

}  // namespace vostel
