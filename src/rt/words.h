// The word splitter: splits words off a line at spaces, tabs and line feeds,
// each call going on where the previous one stopped. Carriage return is no
// delimiter.
#pragma once

#include <optional>
#include <string_view>

namespace vostel {

inline bool IsWordDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

class WordSplitter {
 public:
  explicit WordSplitter(std::string_view text) : text_(text) {}
  // The next word, or none when no word is left. The scan goes on behind the
  // delimiter that ended the word.
  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && IsWordDelimiter(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !IsWordDelimiter(text_[pos_])) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) ++pos_;  // the delimiter behind the word is consumed
    return word;
  }
  // Where the next scan begins.
  std::size_t position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace vostel
