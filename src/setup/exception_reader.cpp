/*
 * Turns the lines of an exceptions section into blocks of the list, one line at a time. A line's
 * first word opens a block, and the rest is read entry by entry until the line ends, a backslash
 * stands where an action would, or a text is left unclosed. The continuation flag is the state
 * carried between lines: while it is set, the next line adds to the last block.
 */
#include "setup/exception_reader.h"

#include "base/fatal.h"
#include "rt/words.h"

namespace vostel {
namespace {

bool IsAction(char c) { return c == '*' || c == '+' || c == '-' || c == '$'; }

// The mark that closes a text opened by `c`, or NUL when `c` opens none.
char ClosingMark(char c) {
  switch (c) {
    case '(':
      return ')';
    case '{':
      return '}';
    case '[':
      return ']';
    default:
      return '\0';
  }
}

}  // namespace

void ExceptionReader::ParseExceptionLine(std::string_view line) {
  std::size_t pos = 0;
  if (continuation_) {
    // Cleared at once, so a continuation lasts for one line; a blank line uses it up, and the line
    // after that opens a new block.
    continuation_ = false;
  } else if (!OpenBlock(line, pos)) {
    return;
  }
  while (true) {
    while (pos < line.size() && IsWordDelimiter(line[pos])) ++pos;
    if (pos >= line.size()) break;
    if (line[pos] == '\\') {
      // What follows the backslash on this line is ignored.
      continuation_ = true;
      break;
    }
    if (!ReadEntry(line, pos)) break;
  }
}

bool ExceptionReader::OpenBlock(std::string_view line, std::size_t& pos) {
  WordSplitter words(line);
  std::optional<std::string_view> mask = words.Next();
  if (!mask) return false;
  if (show_) console_.Out("exceptions for [%s]:\n", *mask);
  // The capacity holds for one block, continuation lines included, so it starts afresh here.
  budget_.Clear();
  blocks_.AddBlock(*mask);
  pos = words.position();
  return true;
}

bool ExceptionReader::ReadEntry(std::string_view line, std::size_t& pos) {
  char action = line[pos];
  if (!IsAction(action)) {
    FatalError(
        "action must be one of: '+' (add),\n\t\t\t\t     '*' (replace end),\n\t\t\t\t     '$' "
        "(replace all),\n\t\t\t\t     '-' (delete)\nline: %s",
        line.substr(pos));
  }
  ++pos;
  char closing = pos < line.size() ? ClosingMark(line[pos]) : '\0';
  if (closing == '\0') {
    FatalError("exception line must be in '[]', '{}', or '()'\n\tline: %s", line.substr(pos));
  }
  ++pos;
  while (pos < line.size() && line[pos] == closing) ++pos;
  // Closing marks right after the opening one were skipped, so "[]]q]" gives "q". Other kinds of
  // bracket are plain text, and without a closing mark the text runs to the line's end.
  std::size_t end = line.find(closing, pos);
  std::string_view text = line.substr(pos, end == std::string_view::npos ? end : end - pos);
  if (text.empty()) InternalError(7, "{}()[]");
  if (show_) console_.Out("\t%s%s\n", std::string_view(&action, 1), text);
  budget_.Take(1);
  budget_.Take(text.size());
  blocks_.AddEntry(action, text);
  if (end == std::string_view::npos) return false;
  pos = end + 1;
  return true;
}

void ExceptionReader::EndSection() { continuation_ = false; }

}  // namespace vostel
