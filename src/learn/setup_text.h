// Writing a setup file's text: lines, comments wrapped to a width, lists of
// area tags, and the quoting that keeps a literal text literal in template
// lines and in exception entries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// Tags of areas for a comment: the first few, and how many more.
class AreaNames {
 public:
  static constexpr std::size_t kShown = 40;
  void Add(std::string_view tag) {
    if (names_.size() < kShown) names_.emplace_back(tag);
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  // "A, B, C" or "A, B, C and 5 more".
  std::string Joined() const;

 private:
  std::vector<std::string> names_;
  std::size_t count_ = 0;
};

// The text of a setup file, line feeds as line ends.
class SetupText {
 public:
  static constexpr std::size_t kWidth = 78;
  void Line(std::string_view line) {
    text_ += line;
    text_ += '\n';
  }
  void Blank() { text_ += '\n'; }
  // "; " and the text, wrapped at blanks to the width.
  void Comment(std::string_view text);
  // A comment with `intro` and the tags; nothing when there are none.
  void Names(std::string_view intro, const AreaNames& names);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text wrapped at blanks into lines of at most `width` characters (a
// longer word stands alone).
std::vector<std::string> Wrapped(std::string_view text, std::size_t width);

// A literal text as a template line writes it: "%" doubled.
std::string LiteralTemplateText(std::string_view text);
// LiteralTemplateText appended to `out`.
void AppendLiteralTemplateText(std::string& out, std::string_view text);

// An exception entry: the action and the text in the first of "[]", "{}"
// and "()" whose closing bracket the text does not hold; none when it holds
// all three, or is empty. `text` is the entry's text as written: tokens,
// separators and all.
std::optional<std::string> WrittenEntry(char action, std::string_view text);

// A literal text as an entry's text adds it: "%" doubled, "|" as "%|%".
std::string LiteralEntryText(std::string_view text);
// LiteralEntryText appended to `out`.
void AppendLiteralEntryText(std::string& out, std::string_view text);

// A template line's text as an entry's key or added text: "|" as "%|%".
std::string TemplateEntryText(std::string_view line);
// TemplateEntryText appended to `out`.
void AppendTemplateEntryText(std::string& out, std::string_view line);

}  // namespace vostel
