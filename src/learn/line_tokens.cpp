#include "learn/line_tokens.h"

#include <array>
#include <vector>

#include "base/ascii_text.h"
#include "base/keyword.h"
#include "learn/setup_text.h"
#include "template/token_values.h"

namespace vostel {
namespace {

struct Word {
  std::size_t begin, end;
};

// The words of a line: the first few in place, any more (a comment's) on
// the heap.
class Words {
 public:
  explicit Words(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && IsBlank(line[at])) ++at;
      if (at == line.size()) break;
      std::size_t end = at;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      if (size_ < kInPlace) {
        first_[size_] = Word{at, end};
      } else {
        more_.push_back(Word{at, end});
      }
      ++size_;
      at = end;
    }
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Word& operator[](std::size_t i) const {
    return i < kInPlace ? first_[i] : more_[i - kInPlace];
  }

 private:
  static constexpr std::size_t kInPlace = 8;
  std::array<Word, kInPlace> first_{};
  std::vector<Word> more_;
  std::size_t size_ = 0;
};

std::string RenumText(std::uint16_t value) { return std::to_string(RenumWritten(value)); }

// The line with [begin, end) as `token`, the rest literal.
std::string WithToken(std::string_view line, std::size_t begin, std::size_t end,
                      std::string_view token) {
  return LiteralTemplateText(line.substr(0, begin)) + std::string(token) +
         LiteralTemplateText(line.substr(end));
}

// Whether `value` stands at `at` as the statement's whole value: what
// follows is nothing, blanks or a comment.
bool StandsAt(std::string_view line, std::size_t at, std::string_view value) {
  if (line.substr(at, value.size()) != value) return false;
  std::size_t after = at + value.size();
  return after == line.size() || IsBlank(line[after]) || line[after] == ';';
}

}  // namespace

AreaValues ValuesOf(const AreaRec& area, std::string_view name, std::string_view access) {
  AreaValues values;
  values.tag = area.tag;
  values.desc = area.desc;
  values.path = area.path;
  values.name = name;
  values.access = access;
  values.storage = StorageWord(area.storage);
  values.areatype = AreaTypeWord(area.type);
  values.renmax = RenumText(area.renmax);
  values.rendays = RenumText(area.rendays);
  return values;
}

std::string_view FirstWord(std::string_view line) {
  std::size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  std::size_t end = begin;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(begin, end - begin);
}

std::optional<std::string_view> AcsWord(std::string_view line) {
  std::string_view first = FirstWord(line);
  if (!EqualsIgnoringCase(first, "ACS")) return std::nullopt;
  std::string_view rest = line.substr(first.data() + first.size() - line.data());
  std::string_view word = FirstWord(rest);
  if (word.empty()) return std::nullopt;
  std::string_view after = FirstWord(rest.substr(word.data() + word.size() - rest.data()));
  if (!after.empty() && after.front() != ';') return std::nullopt;
  return word;
}

std::string TemplateLineFor(std::string_view line, const AreaValues& values) {
  const Words words(line);
  if (words.empty()) return LiteralTemplateText(line);
  auto word = [&](std::size_t i) {
    return line.substr(words[i].begin, words[i].end - words[i].begin);
  };
  std::string_view keyword = word(0);
  // The value of a one-value statement starts at its second word, or at the
  // line's end when it has none.
  std::size_t value_at = words.size() > 1 ? words[1].begin : line.size();
  auto single = [&](std::string_view value, std::string_view token) {
    // A keyword alone gives an empty value only: the token goes behind the
    // blanks that follow it.
    if (words.size() == 1 && (!value.empty() || words[0].end == line.size())) {
      return LiteralTemplateText(line);
    }
    if (!StandsAt(line, value_at, value)) return LiteralTemplateText(line);
    return WithToken(line, value_at, value_at + value.size(), token);
  };
  if (EqualsIgnoringCase(keyword, "MsgArea")) {
    if (words.size() >= 2 && word(1) == values.name) {
      return WithToken(line, words[1].begin, words[1].end, "%areanum%");
    }
    if (words.size() >= 2 && values.name.empty() && word(1) == values.tag) {
      return WithToken(line, words[1].begin, words[1].end, "%tag%");
    }
    return LiteralTemplateText(line);
  }
  if (EqualsIgnoringCase(keyword, "Tag")) return single(values.tag, "%tag%");
  if (EqualsIgnoringCase(keyword, "Desc") || EqualsIgnoringCase(keyword, "Description")) {
    if (words.size() > 1 && !StandsAt(line, value_at, values.desc)) {
      // A description of the sysop's own that holds the tag ("FIDO.TALK
      // (19)") holds %tag%.
      auto part_of_tag = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
      };
      for (std::size_t at = values.tag.size() < 3 ? std::string_view::npos
                                                  : line.find(values.tag, value_at);
           at != std::string_view::npos; at = line.find(values.tag, at + 1)) {
        std::size_t end = at + values.tag.size();
        if ((at == value_at || !part_of_tag(line[at - 1])) &&
            (end == line.size() || !part_of_tag(line[end]))) {
          return WithToken(line, at, end, "%tag%");
        }
      }
    }
    return single(values.desc, "%desc%");
  }
  if (EqualsIgnoringCase(keyword, "Path")) return single(values.path, "%path%");
  if (EqualsIgnoringCase(keyword, "ACS")) {
    if (values.access.empty()) return LiteralTemplateText(line);
    return single(values.access, "%access%");
  }
  if (EqualsIgnoringCase(keyword, "Style")) {
    std::string out = LiteralTemplateText(line.substr(0, words[0].end));
    std::size_t at = words[0].end;
    for (std::size_t i = 1; i < words.size(); ++i) {
      out += LiteralTemplateText(line.substr(at, words[i].begin - at));
      std::string_view w = word(i);
      if (!values.storage.empty() && w == values.storage) {
        out += "%storage%";
      } else if (!values.areatype.empty() && w == values.areatype) {
        out += "%areatype%";
      } else {
        out += LiteralTemplateText(w);
      }
      at = words[i].end;
    }
    return out + LiteralTemplateText(line.substr(at));
  }
  if (EqualsIgnoringCase(keyword, "Renum") && words.size() >= 3) {
    std::string_view which = word(1);
    const std::string* value = EqualsIgnoringCase(which, "Max")    ? &values.renmax
                               : EqualsIgnoringCase(which, "Days") ? &values.rendays
                                                                   : nullptr;
    if (value && word(2) == *value) {
      return WithToken(line, words[2].begin, words[2].end,
                       value == &values.renmax ? "%renmax%" : "%rendays%");
    }
  }
  return LiteralTemplateText(line);
}

}  // namespace vostel
