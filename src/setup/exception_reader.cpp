/*
 * Turns exception lines into blocks of entries and moves each finished block to the caller's
 * vector. A line that continues nothing opens a block with its first word as the mask; a backslash
 * leaves it open for the next call. The pool gets a second copy of the actions and texts, which
 * bounds the size of a block. EndSection must follow the last line, or a block still open is not
 * stored.
 */
#include "setup/exception_reader.h"

#include "base/fatal.h"
#include "rt/words.h"

namespace vostel {
namespace {

constexpr std::string_view kActions = "*+-$";
constexpr std::string_view kOpening = "({[";
constexpr std::string_view kClosing = ")}]";

}  // namespace

void ExceptionReader::ParseExceptionLine(std::string_view line) {
  std::size_t pos = 0;
  if (!continuation_) {
    WordSplitter words(line);
    std::optional<std::string_view> mask = words.Next();
    if (!mask) return;
    if (show_) console_.Out("exceptions for [%s]:\n", *mask);
    pool_.Clear();
    open_.emplace();
    open_->mask = std::string(*mask);
    pos = words.position();
  } else {
    continuation_ = false;
  }
  while (true) {
    while (pos < line.size() && IsWordDelimiter(line[pos])) ++pos;
    if (pos >= line.size()) break;
    if (line[pos] == '\\') {
      continuation_ = true;
      break;
    }
    char action = line[pos];
    if (kActions.find(action) == std::string_view::npos) {
      FatalError(
          "action must be one of: '+' (add),\n\t\t\t\t     '*' (replace end),\n\t\t\t\t     '$' "
          "(replace all),\n\t\t\t\t     '-' (delete)\nline: %s",
          line.substr(pos));
    }
    ++pos;
    std::size_t kind = pos < line.size() ? kOpening.find(line[pos]) : std::string_view::npos;
    if (kind == std::string_view::npos) {
      FatalError("exception line must be in '[]', '{}', or '()'\n\tline: %s", line.substr(pos));
    }
    char closing = kClosing[kind];
    // Closing brackets right after the opening one are skipped, so they never end a text: "+[]]q]"
    // gives "q", and "+[] -[y]" gives the one text " -[y".
    ++pos;
    while (pos < line.size() && line[pos] == closing) ++pos;
    std::size_t end = line.find(closing, pos);
    // Without a closing bracket the text runs to the end of the line, and the loop stops below.
    std::string_view text = line.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (text.empty()) InternalError(7, "{}()[]");
    const char action_text[2] = {action, '\0'};
    if (show_) console_.Out("\t%s%s\n", std::string_view(action_text, 1), text);
    pool_.Append(std::string_view(action_text, 1));
    pool_.Append(text);
    open_->entries.push_back(ExceptionEntry{action, std::string(text)});
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  if (!continuation_) StoreBlock();
}

void ExceptionReader::EndSection() {
  if (continuation_) {
    continuation_ = false;
    StoreBlock();
  }
}

void ExceptionReader::StoreBlock() {
  if (open_) blocks_.push_back(std::move(*open_));
  open_.reset();
}

}  // namespace vostel
