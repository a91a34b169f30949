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

// The words of a line, found as far as they are asked for: the first few
// in place, any more (a comment's) on the heap.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) {}
  // Finds words until `count` are found or the line ends; the words found.
  std::size_t Find(std::size_t count) {
    while (size_ < count && at_ < line_.size()) {
      while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
      if (at_ == line_.size()) break;
      std::size_t end = at_;
      while (end < line_.size() && !IsBlank(line_[end])) ++end;
      if (size_ < kInPlace) {
        first_[size_] = Word{at_, end};
      } else {
        more_.push_back(Word{at_, end});
      }
      ++size_;
      at_ = end;
    }
    return size_;
  }
  const Word& operator[](std::size_t i) const {
    return i < kInPlace ? first_[i] : more_[i - kInPlace];
  }

 private:
  static constexpr std::size_t kInPlace = 8;
  std::string_view line_;
  std::size_t at_ = 0;
  std::array<Word, kInPlace> first_;  // set as the words are found
  std::vector<Word> more_;
  std::size_t size_ = 0;
};

constexpr std::size_t kAllWords = static_cast<std::size_t>(-1);

std::string RenumText(std::uint16_t value) { return std::to_string(RenumWritten(value)); }

// The line with [begin, end) as `token`, the rest literal, into `out`.
void WithToken(std::string_view line, std::size_t begin, std::size_t end, std::string_view token,
               std::string& out) {
  AppendLiteralTemplateText(out, line.substr(0, begin));
  out += token;
  AppendLiteralTemplateText(out, line.substr(end));
}

// Whether `value` stands at `at` as the statement's whole value: what
// follows is nothing, blanks or a comment.
bool StandsAt(std::string_view line, std::size_t at, std::string_view value) {
  // `at` may equal the line's size, where substr gives an empty view, but must not pass it, or
  // substr throws.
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
  // The first word is "ACS" when the three bytes behind the blanks are and a
  // blank or the end follows.
  std::size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  std::string_view rest = line.substr(begin);
  if (rest.size() < 3 || AsciiUpper(rest[0]) != 'A' ||
      !EqualsIgnoringCase(rest.substr(0, 3), "ACS") || (rest.size() > 3 && !IsBlank(rest[3]))) {
    return std::nullopt;
  }
  rest.remove_prefix(3);
  std::string_view word = FirstWord(rest);
  if (word.empty()) return std::nullopt;
  std::string_view after = FirstWord(rest.substr(word.data() + word.size() - rest.data()));
  if (!after.empty() && after.front() != ';') return std::nullopt;
  return word;
}

namespace {

// The values of an area as a template line is made from them, noting which
// it reads: every read goes through here.
class ValueReader {
 public:
  enum : ValueUses {
    kTag = 1 << 0,
    kDesc = 1 << 1,
    kPath = 1 << 2,
    kName = 1 << 3,
    kAccess = 1 << 4,
    kStorage = 1 << 5,
    kAreatype = 1 << 6,
    kRenmax = 1 << 7,
    kRendays = 1 << 8,
  };
  explicit ValueReader(const AreaValues& values) : values_(values) {}
  std::string_view tag() { return Read(kTag, values_.tag); }
  std::string_view desc() { return Read(kDesc, values_.desc); }
  std::string_view path() { return Read(kPath, values_.path); }
  std::string_view name() { return Read(kName, values_.name); }
  std::string_view access() { return Read(kAccess, values_.access); }
  std::string_view storage() { return Read(kStorage, values_.storage); }
  std::string_view areatype() { return Read(kAreatype, values_.areatype); }
  std::string_view renmax() { return Read(kRenmax, values_.renmax); }
  std::string_view rendays() { return Read(kRendays, values_.rendays); }
  ValueUses uses() const { return uses_; }

 private:
  std::string_view Read(ValueUses use, std::string_view value) {
    uses_ |= use;
    return value;
  }
  const AreaValues& values_;
  ValueUses uses_ = 0;
};

// Where `tag` (three bytes or more) stands in `line` from `from` on as a
// whole name, neither letters, digits nor ".", "_" or "-" next to it; npos
// when it does not.
std::size_t TagIn(std::string_view line, std::size_t from, std::string_view tag) {
  auto part_of_tag = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  };
  if (tag.size() < 3) return std::string_view::npos;
  for (std::size_t at = line.find(tag, from); at != std::string_view::npos;
       at = line.find(tag, at + 1)) {
    const std::size_t end = at + tag.size();
    if ((at == from || !part_of_tag(line[at - 1])) &&
        (end == line.size() || !part_of_tag(line[end]))) {
      return at;
    }
  }
  return std::string_view::npos;
}

// A Style line: each word that is the storage or the area type as its token.
void WriteStyleLine(std::string_view line, Words& words, ValueReader& values, std::string& out) {
  const std::size_t count = words.Find(kAllWords);
  AppendLiteralTemplateText(out, line.substr(0, words[0].end));
  std::size_t at = words[0].end;
  for (std::size_t i = 1; i < count; ++i) {
    AppendLiteralTemplateText(out, line.substr(at, words[i].begin - at));
    std::string_view w = line.substr(words[i].begin, words[i].end - words[i].begin);
    if (!values.storage().empty() && w == values.storage()) {
      out += "%storage%";
    } else if (!values.areatype().empty() && w == values.areatype()) {
      out += "%areatype%";
    } else {
      AppendLiteralTemplateText(out, w);
    }
    at = words[i].end;
  }
  AppendLiteralTemplateText(out, line.substr(at));
}

void WriteTemplateLine(std::string_view line, ValueReader& values, std::string& out) {
  Words words(line);
  if (words.Find(1) == 0) return AppendLiteralTemplateText(out, line);
  auto word = [&](std::size_t i) {
    return line.substr(words[i].begin, words[i].end - words[i].begin);
  };
  std::string_view keyword = word(0);
  auto literal = [&] { AppendLiteralTemplateText(out, line); };
  // The value of a one-value statement starts at its second word, or at the
  // line's end when it has none: behind the blanks after the keyword.
  std::size_t value_at = words[0].end;
  while (value_at < line.size() && IsBlank(line[value_at])) ++value_at;
  const bool keyword_alone = value_at == line.size();
  auto single = [&](std::string_view value, std::string_view token) {
    // A keyword alone gives an empty value only: the token goes behind the
    // blanks that follow it.
    if (keyword_alone && (!value.empty() || words[0].end == line.size())) return literal();
    if (!StandsAt(line, value_at, value)) return literal();
    WithToken(line, value_at, value_at + value.size(), token, out);
  };
  // The keywords begin with distinct letters: most lines are told from them
  // by their first.
  const char lead = AsciiUpper(keyword[0]);
  if (lead == 'M' && EqualsIgnoringCase(keyword, "MsgArea")) {
    if (words.Find(2) >= 2 && word(1) == values.name()) {
      return WithToken(line, words[1].begin, words[1].end, "%areanum%", out);
    }
    if (words.Find(2) >= 2 && values.name().empty() && word(1) == values.tag()) {
      return WithToken(line, words[1].begin, words[1].end, "%tag%", out);
    }
    return literal();
  }
  if (lead == 'T' && EqualsIgnoringCase(keyword, "Tag")) return single(values.tag(), "%tag%");
  if (lead == 'D' &&
      (EqualsIgnoringCase(keyword, "Desc") || EqualsIgnoringCase(keyword, "Description"))) {
    if (!keyword_alone && !StandsAt(line, value_at, values.desc())) {
      // A description of the sysop's own that holds the tag ("FIDO.TALK
      // (19)") holds %tag%.
      const std::string_view tag = values.tag();
      const std::size_t at = TagIn(line, value_at, tag);
      if (at != std::string_view::npos) return WithToken(line, at, at + tag.size(), "%tag%", out);
    }
    return single(values.desc(), "%desc%");
  }
  if (lead == 'P' && EqualsIgnoringCase(keyword, "Path")) return single(values.path(), "%path%");
  if (lead == 'A' && EqualsIgnoringCase(keyword, "ACS")) {
    if (values.access().empty()) return literal();
    return single(values.access(), "%access%");
  }
  if (lead == 'S' && EqualsIgnoringCase(keyword, "Style")) {
    return WriteStyleLine(line, words, values, out);
  }
  if (lead == 'R' && EqualsIgnoringCase(keyword, "Renum") && words.Find(3) >= 3) {
    std::string_view which = word(1);
    const bool max = EqualsIgnoringCase(which, "Max");
    if ((max || EqualsIgnoringCase(which, "Days")) &&
        word(2) == (max ? values.renmax() : values.rendays())) {
      return WithToken(line, words[2].begin, words[2].end, max ? "%renmax%" : "%rendays%", out);
    }
  }
  literal();
}

}  // namespace

std::string TemplateLineFor(std::string_view line, const AreaValues& values) {
  std::string out;
  TemplateLineInto(line, values, out);
  return out;
}

ValueUses TemplateLineInto(std::string_view line, const AreaValues& values, std::string& out) {
  out.clear();
  ValueReader reader(values);
  WriteTemplateLine(line, reader, out);
  return reader.uses();
}

bool SameValues(ValueUses uses, const AreaValues& a, const AreaValues& b) {
  using R = ValueReader;
  return (!(uses & R::kTag) || a.tag == b.tag) && (!(uses & R::kDesc) || a.desc == b.desc) &&
         (!(uses & R::kPath) || a.path == b.path) && (!(uses & R::kName) || a.name == b.name) &&
         (!(uses & R::kAccess) || a.access == b.access) &&
         (!(uses & R::kStorage) || a.storage == b.storage) &&
         (!(uses & R::kAreatype) || a.areatype == b.areatype) &&
         (!(uses & R::kRenmax) || a.renmax == b.renmax) &&
         (!(uses & R::kRendays) || a.rendays == b.rendays);
}

}  // namespace vostel
