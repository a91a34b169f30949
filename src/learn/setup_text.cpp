/*
 * Puts together the text of a setup file and quotes what goes into it. Comments are wrapped at
 * blanks first and then cut where a single word is longer than a setup line, and lists of area
 * tags go the same way. Each quoting function that returns a string calls its appending partner,
 * which does the work. WrittenEntry only chooses brackets: its caller has to quote the text
 * beforehand.
 */
#include "learn/setup_text.h"

#include "base/limits.h"

namespace vostel {

std::string AreaNames::Joined() const {
  std::string joined;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += names_[i];
  }
  // Tags beyond kShown are counted but not stored, so the difference is what the list leaves out:
  // 42 tags added show 40 and "and 2 more".
  if (count_ > names_.size()) joined += " and " + std::to_string(count_ - names_.size()) + " more";
  return joined;
}

// Fills each line with as many words as fit. Runs of blanks shrink to one and blanks at either end
// go, so indented text does not keep its indent.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 is the blank before the word: at width 76, a line of 50 and a word of 30 would need
    // 81, so the word starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // An empty text still gives one empty line, which Comment writes as a lone ";".
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void SetupText::Comment(std::string_view text) {
  for (const std::string& line : Wrapped(text, kWidth - 2)) {
    // A word longer than a setup line holds goes on in the next comment.
    std::string_view rest = line;
    // The body runs at least once, so that an empty line is written too. The 2 leaves room for ";
    // ": where a line holds 1021 characters, a word of 1100 becomes pieces of 1019 and 81.
    do {
      std::string_view piece = rest.substr(0, kSetupLineMax - 2);
      rest.remove_prefix(piece.size());
      Line(piece.empty() ? ";" : "; " + std::string(piece));
    } while (!rest.empty());
  }
}

void SetupText::Names(std::string_view intro, const AreaNames& names) {
  if (names.empty()) return;
  Comment(std::string(intro) + " " + names.Joined() + ".");
}

std::string LiteralTemplateText(std::string_view text) {
  std::string out;
  AppendLiteralTemplateText(out, text);
  return out;
}

void AppendLiteralTemplateText(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // The runs between the "%" signs whole, each sign twice.
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%')) {
    // The run is copied with its "%" and the second sign follows: "100% | x" gives "100%", "%" and
    // then the rest, " | x".
    out.append(text.data(), at + 1);
    out += '%';
    text.remove_prefix(at + 1);
  }
  out.append(text);
}

std::optional<std::string> WrittenEntry(char action, std::string_view text) {
  if (text.empty()) return std::nullopt;
  static constexpr const char* kBrackets[] = {"[]", "{}", "()"};
  for (const char* pair : kBrackets) {
    if (text.find(pair[1]) != std::string_view::npos) continue;
    std::string entry;
    entry.reserve(text.size() + 3);
    entry += action;
    entry += pair[0];
    entry += text;
    entry += pair[1];
    return entry;
  }
  return std::nullopt;
}

std::string LiteralEntryText(std::string_view text) {
  std::string out;
  AppendLiteralEntryText(out, text);
  return out;
}

void AppendLiteralEntryText(std::string& out, std::string_view text) {
  std::size_t run = 0;  // where the bytes that stand as they are begin
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' && text[i] != '|') continue;
    out.append(text.substr(run, i - run));
    out += text[i] == '%' ? "%%" : "%|%";
    run = i + 1;
  }
  out.append(text.substr(run));
}

std::string TemplateEntryText(std::string_view line) {
  std::string out;
  AppendTemplateEntryText(out, line);
  return out;
}

// Unlike a literal text, a template line keeps its "%" signs single, since they mark tokens. Only
// bars outside a pair of signs are quoted.
void AppendTemplateEntryText(std::string& out, std::string_view line) {
  std::size_t run = 0;  // where the bytes that stand as they are begin
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%') {
      // A token or "%%" passes whole: its bars are no separators.
      std::size_t close = line.find('%', i + 1);
      // The loop goes on behind the closing sign. With no closing sign it jumps to the last byte
      // and ends; `run` has not moved, so the last append still copies that rest unchanged.
      i = close == std::string_view::npos ? line.size() - 1 : close;
    } else if (line[i] == '|') {
      out.append(line.substr(run, i - run));
      out += "%|%";
      run = i + 1;
    }
  }
  out.append(line.substr(run));
}

}  // namespace vostel
