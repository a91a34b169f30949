#include "writer/exceptions.h"

#include "rt/words.h"
#include "setup/keyword.h"
#include "writer/mask.h"

namespace vostel {

const ExceptionBlock* SelectExceptionBlock(const std::vector<ExceptionBlock>& blocks,
                                           std::string_view tag) {
  const ExceptionBlock* best = nullptr;
  MatchCount best_count = -1;
  for (const ExceptionBlock& block : blocks) {
    MatchCount count = 0;
    if (MatchMask(block.mask, tag, &count) && count > best_count) {
      best_count = count;
      best = &block;
    }
  }
  return best;
}

std::size_t FindSeparator(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '|' && text[i - 1] != '%') return i;
  }
  return std::string_view::npos;
}

bool KeyMatches(std::string_view key, std::string_view line) {
  std::size_t k = 0, l = 0;
  for (;;) {
    if (k == key.size()) return true;
    if (IsWordDelimiter(key[k])) {
      ++k;
    } else if (l < line.size() && IsWordDelimiter(line[l])) {
      ++l;
    } else {
      if (l == line.size() || AsciiUpper(key[k]) != AsciiUpper(line[l])) return false;
      ++k;
      ++l;
    }
  }
}

bool FilterExpandedLine(const ExceptionBlock& block, std::string_view line,
                        const ExpandContext& context) {
  for (const ExceptionEntry& entry : block.entries) {
    if (entry.action == '+') continue;
    std::string_view key = std::string_view(entry.text).substr(0, FindSeparator(entry.text));
    if (KeyMatches(ExpandTemplateLine(key, context), line)) return true;
  }
  return false;
}

void WriteExceptionLines(const ExceptionBlock& block, const ExpandContext& context,
                         LineSink& output) {
  for (const ExceptionEntry& entry : block.entries) {
    std::string_view text = entry.text;
    std::string line;
    if (entry.action == '+' || entry.action == '*') {
      // Every separator is taken out.
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(i > 0 && text[i] == '|' && text[i - 1] != '%')) line.push_back(text[i]);
      }
    } else if (entry.action == '$') {
      std::size_t sep = FindSeparator(text);
      line = sep == std::string_view::npos ? std::string(text) : std::string(text.substr(sep + 1));
    } else {
      continue;
    }
    output.WriteLine(ExpandTemplateLine(line, context));
  }
}

}  // namespace vostel
