#include "learn/exception_learner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/fatal.h"
#include "base/keyword.h"
#include "base/limits.h"
#include "learn/setup_text.h"
#include "rt/words.h"
#include "writer/exceptions.h"

namespace vostel {
namespace {

bool HasMoreThanBlanks(std::string_view text) {
  for (char c : text) {
    if (!IsWordDelimiter(c)) return true;
  }
  return false;
}

// Whether the setup file can hold the text in an entry: its line reader
// drops Ctrl-Z and ends lines at line feeds.
bool Storable(std::string_view text) {
  // Those bytes are below a blank, and most lines hold none such: eight
  // bytes at a time are passed over where none is.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t v;
    std::memcpy(&v, text.data() + at, 8);
    if (((v - kOnes * ' ') & ~v & kHighs) != 0) break;
  }
  for (; at < text.size(); ++at) {
    if (text[at] == '\x1a' || text[at] == '\n' || text[at] == '\0') return false;
  }
  return true;
}

// A text's first byte that is no white space, in upper case; -1 when it has
// none. KeyMatches compares the key's and the line's leads before any other
// byte: a key matches no line of another lead, and a key without one
// matches every line.
int LeadOf(std::string_view text) {
  for (char c : text) {
    if (!IsWordDelimiter(c)) return static_cast<unsigned char>(AsciiUpper(c));
  }
  return -1;
}

bool Matches(std::string_view key, int key_lead, std::string_view line, int line_lead) {
  if (key_lead >= 0 && key_lead != line_lead) return false;
  return KeyMatches(key, line);
}

struct Key {
  std::string source;       // as the entry writes it
  std::string expanded;     // for this area
  std::string_view prefix;  // as the template line has it
  int lead = -1;            // of `expanded`
};

// A template or tail line expanded for the area, and where each of its
// pieces begins in the expansion: the expansion of its leading words is a
// prefix of the line's own, as no token holds a blank.
struct ExpandedLine {
  const CompiledLine* compiled;
  std::string_view text;        // the expansion
  std::size_t first_piece = 0;  // in the expansion's piece starts
  int lead = -1;                // of the expansion
};

// The template and tail lines of a group expanded for one area after
// another, in room kept from one to the next.
class Expansion {
 public:
  void Expand(const ExceptionForms& forms, const ExpandContext& context) {
    front_size_ = forms.front().size();
    lines_.clear();
    ends_.clear();
    starts_.clear();
    // Room for a token: the most that any token writes for the area.
    const std::size_t token_room = std::max(ValueBound(context), context.area_name.size());
    std::size_t used = 0;
    for (const auto* part : {&forms.front(), &forms.back()}) {
      for (const CompiledLine& line : *part) used = Add(line, context, token_room, used);
    }
    // The views are made once the bytes no longer move.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!lines_[i].text.data()) {
        lines_[i].text = std::string_view(bytes_).substr(begin, ends_[i] - begin);
        begin = ends_[i];
      }
      lines_[i].lead = LeadOf(lines_[i].text);
    }
  }
  std::span<const ExpandedLine> front() const {
    return std::span<const ExpandedLine>(lines_).first(front_size_);
  }
  std::span<const ExpandedLine> back() const {
    return std::span<const ExpandedLine>(lines_).subspan(front_size_);
  }

  // The expansion of the line's first `length` bytes, `length` at the end
  // of a word: a leading part of the line's own expansion, else expanded
  // into `scratch`.
  std::string_view Prefix(const ExpandedLine& line, std::size_t length,
                          const ExpandContext& context, std::string& scratch) const {
    const std::string& text = line.compiled->text();
    if (length == text.size()) return line.text;
    const auto& pieces = line.compiled->pieces();
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const CompiledLine::Piece& piece = pieces[p];
      if (length < piece.offset || length >= piece.offset + piece.length) continue;
      if (piece.token != 0) break;
      std::size_t out =
          line.text.data() == text.data() ? piece.offset : starts_[line.first_piece + p];
      return line.text.substr(0, out + length - piece.offset);
    }
    scratch = ExpandTemplateLine(std::string_view(text).substr(0, length), context);
    return scratch;
  }

 private:
  // Expands the line behind the `used` bytes of the room; the bytes used
  // then. The room only grows: what lies past the expansion is left as it is.
  std::size_t Add(const CompiledLine& line, const ExpandContext& context, std::size_t token_room,
                  std::size_t used) {
    ExpandedLine expanded{&line, {}, starts_.size()};
    // A line without tokens expands to itself.
    if (const std::string* literal = line.literal()) {
      expanded.text = *literal;
    } else {
      const std::size_t begin = used;
      for (const CompiledLine::Piece& piece : line.pieces()) {
        starts_.push_back(used - begin);
        const std::size_t room = piece.token == 0 ? piece.length : token_room;
        if (bytes_.size() < used + room) bytes_.resize(std::max(2 * bytes_.size(), used + room));
        char* at = bytes_.data() + used;
        if (piece.token == 0) {
          at = std::copy_n(line.text().data() + piece.offset, piece.length, at);
        } else {
          at = ExpandTokenTo(piece.token, context, at);
        }
        used = static_cast<std::size_t>(at - bytes_.data());
      }
      if (line.error()) throw Fatal(*line.error());
    }
    lines_.push_back(expanded);
    ends_.push_back(used);
    return used;
  }

  std::size_t front_size_ = 0;
  std::string bytes_;
  std::vector<std::size_t> starts_, ends_;
  std::vector<ExpandedLine> lines_;
};

// Appends the text of an entry that adds `line`, whose template form (the
// area's values as tokens) is `source`, behind `skip` bytes of the line and
// `source_skip` of the source: the tokens where they give the line's bytes,
// else the line as literal text.
void AppendAddedText(std::string& out, std::string_view line, std::size_t skip,
                     const std::string_view* source, std::size_t source_skip,
                     const ExpandContext& context) {
  if (source && source->size() >= source_skip) {
    std::string_view rest = source->substr(source_skip);
    if (ExpandsTo(rest, context, line.substr(skip))) return AppendTemplateEntryText(out, rest);
  }
  AppendLiteralEntryText(out, line.substr(skip));
}

}  // namespace

ExceptionForms::ExceptionForms(std::span<const std::string> template_lines,
                               std::span<const std::string> tail_lines) {
  front_.reserve(template_lines.size());
  back_.reserve(tail_lines.size());
  for (const std::string& line : template_lines) front_.emplace_back(line);
  for (const std::string& line : tail_lines) back_.emplace_back(line);
}

class ExceptionLearner::Room {
 public:
  LearnedException Learn(const ExceptionForms& forms, std::span<const std::string_view> block,
                         std::span<const std::string_view> block_sources,
                         const ExpandContext& context);

 private:
  bool KeyFor(const ExpandedLine& line, const ExpandContext& context);
  bool DeleteUnkept(std::span<const ExpandedLine> lines, const char* keep,
                    const ExpandContext& context);
  std::optional<std::string> BlankLineEntry(std::span<const Key> keys,
                                            const std::string* spare_key);
  std::optional<std::string> AddedLineEntry(std::span<const Key> keys, std::string_view line,
                                            const std::string_view* source,
                                            const ExpandContext& context);
  std::optional<std::vector<std::string>> Entries(std::span<const Key> keys,
                                                  std::span<const std::string_view> added,
                                                  std::span<const std::string_view> sources,
                                                  const std::string* spare_key,
                                                  const ExpandContext& context);
  std::optional<std::vector<std::string>> EntriesKeeping(
      std::size_t first, std::size_t last, std::span<const std::string_view> block,
      std::span<const std::string_view> block_sources, const std::string* spare_key,
      const ExpandContext& context);

  Expansion expansion_;
  std::vector<std::size_t> tail_match_, front_match_;
  std::vector<char> keep_;  // the template's lines, then the tail's
  std::vector<std::string_view> kept_;
  std::vector<int> kept_leads_;
  std::vector<Key> keys_;
  std::vector<char> used_;
  std::vector<std::string> adds_;
  std::string text_, scratch_;
};

// The shortest leading words of `line`'s template line that delete it and
// none of the kept lines, as the last of the keys; false when none do.
bool ExceptionLearner::Room::KeyFor(const ExpandedLine& line, const ExpandContext& context) {
  const std::string& source = line.compiled->text();
  std::size_t at = 0;
  while (at < source.size()) {
    while (at < source.size() && (source[at] == ' ' || source[at] == '\t')) ++at;
    if (at == source.size()) break;
    while (at < source.size() && source[at] != ' ' && source[at] != '\t') ++at;
    std::string_view expanded = expansion_.Prefix(line, at, context, scratch_);
    if (!HasMoreThanBlanks(expanded)) continue;
    // A leading part of the line's own expansion matches it.
    if (expanded.data() != line.text.data() && !KeyMatches(expanded, line.text)) continue;
    const int lead = LeadOf(expanded);
    bool spares_kept = true;
    for (std::size_t k = 0; spares_kept && k < kept_.size(); ++k) {
      spares_kept = !Matches(expanded, lead, kept_[k], kept_leads_[k]);
    }
    if (!spares_kept) continue;
    std::string_view prefix = std::string_view(source).substr(0, at);
    keys_.push_back(Key{TemplateEntryText(prefix), std::string(expanded), prefix, lead});
    return true;
  }
  return false;
}

// Keys for the lines not kept that no earlier key deletes; false when one
// has none.
bool ExceptionLearner::Room::DeleteUnkept(std::span<const ExpandedLine> lines, const char* keep,
                                          const ExpandContext& context) {
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (keep[j]) continue;
    // A line that an earlier key deletes needs no key of its own.
    bool gone = false;
    for (std::size_t k = 0; !gone && k < keys_.size(); ++k) {
      gone = Matches(keys_[k].expanded, keys_[k].lead, lines[j].text, lines[j].lead);
    }
    if (!gone && !KeyFor(lines[j], context)) return false;
  }
  return true;
}

// The entry that adds an empty line: "$" replaces the lines of its key by
// what follows the bar, nothing. Its key matches no line of the template and
// tail (`spare_key`), else it is the key of a line deleted anyway.
std::optional<std::string> ExceptionLearner::Room::BlankLineEntry(std::span<const Key> keys,
                                                                  const std::string* spare_key) {
  const std::string* key = spare_key;
  if (!key) {
    std::size_t k = 0;
    while (k < keys.size() && (keys[k].source.empty() || keys[k].source.back() == '%')) ++k;
    if (k == keys.size()) return std::nullopt;
    used_[k] = 1;
    key = &keys[k].source;
  }
  text_.assign(*key);
  text_ += '|';
  return WrittenEntry('$', text_);
}

// The entry that adds `line`, whose template form is `source` (none when
// null): "*" behind the key of a deleted line that begins it, else "+".
std::optional<std::string> ExceptionLearner::Room::AddedLineEntry(std::span<const Key> keys,
                                                                  std::string_view line,
                                                                  const std::string_view* source,
                                                                  const ExpandContext& context) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const Key& key = keys[k];
    // "*" writes the key and the rest: the key's bar must be a separator,
    // so the key may not end with "%".
    if (used_[k] || key.source.empty() || key.source.back() == '%' ||
        !line.starts_with(key.expanded)) {
      continue;
    }
    const std::string_view* keyed_source =
        source && source->starts_with(key.prefix) ? source : nullptr;
    text_.assign(key.source);
    text_ += '|';
    AppendAddedText(text_, line, key.expanded.size(), keyed_source, key.prefix.size(), context);
    if (std::optional<std::string> entry = WrittenEntry('*', text_)) {
      used_[k] = 1;
      return entry;
    }
  }
  text_.clear();
  AppendAddedText(text_, line, 0, source, 0, context);
  return WrittenEntry('+', text_);
}

// The entries for deleting by `keys` and adding `added`, whose template
// forms are `sources` (none when empty); `spare_key`, a key that matches no
// template or tail line, carries an empty line, else the key of a deleted
// line does.
std::optional<std::vector<std::string>> ExceptionLearner::Room::Entries(
    std::span<const Key> keys, std::span<const std::string_view> added,
    std::span<const std::string_view> sources, const std::string* spare_key,
    const ExpandContext& context) {
  adds_.clear();
  used_.assign(keys.size(), 0);
  for (std::size_t a = 0; a < added.size(); ++a) {
    const std::string_view* source = a < sources.size() ? &sources[a] : nullptr;
    std::optional<std::string> entry = added[a].empty()
                                           ? BlankLineEntry(keys, spare_key)
                                           : AddedLineEntry(keys, added[a], source, context);
    if (!entry) return std::nullopt;
    adds_.push_back(std::move(*entry));
  }
  std::vector<std::string> entries;
  entries.reserve(keys.size() + adds_.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (used_[k]) continue;
    std::optional<std::string> entry = WrittenEntry('-', keys[k].source);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  for (std::string& add : adds_) entries.push_back(std::move(add));
  return entries;
}

// The entries that keep the block's first `first` lines as the template's
// matched lines and its last `last` as the tail's, and add those between;
// none when a line not kept has no key.
std::optional<std::vector<std::string>> ExceptionLearner::Room::EntriesKeeping(
    std::size_t first, std::size_t last, std::span<const std::string_view> block,
    std::span<const std::string_view> block_sources, const std::string* spare_key,
    const ExpandContext& context) {
  std::span<const ExpandedLine> front = expansion_.front();
  std::span<const ExpandedLine> back = expansion_.back();
  keep_.assign(front.size() + back.size(), 0);
  for (std::size_t k = 0; k < first; ++k) keep_[front_match_[k]] = 1;
  for (std::size_t k = 0; k < last; ++k) keep_[front.size() + tail_match_[k]] = 1;
  kept_.clear();
  kept_leads_.clear();
  for (std::size_t j = 0; j < front.size() + back.size(); ++j) {
    if (!keep_[j]) continue;
    const ExpandedLine& line = j < front.size() ? front[j] : back[j - front.size()];
    kept_.push_back(line.text);
    kept_leads_.push_back(line.lead);
  }
  keys_.clear();
  if (!DeleteUnkept(front, keep_.data(), context) ||
      !DeleteUnkept(back, keep_.data() + front.size(), context)) {
    return std::nullopt;
  }
  const std::size_t count = block.size() - last - first;
  std::span<const std::string_view> sources = block_sources.size() == block.size()
                                                  ? block_sources.subspan(first, count)
                                                  : std::span<const std::string_view>();
  return Entries(keys_, block.subspan(first, count), sources, spare_key, context);
}

namespace {

// Whether the expansion gives `block` as it stands.
bool SameLines(std::span<const ExpandedLine> front, std::span<const ExpandedLine> back,
               std::span<const std::string_view> block) {
  if (front.size() + back.size() != block.size()) return false;
  for (std::size_t i = 0; i < front.size(); ++i) {
    if (front[i].text != block[i]) return false;
  }
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i].text != block[front.size() + i]) return false;
  }
  return true;
}

// A key that matches no line of the template and tail.
std::optional<std::string> SpareKey(std::span<const ExpandedLine> front,
                                    std::span<const ExpandedLine> back) {
  for (const char* candidate : {"~", "`", "^", "=", "!", "@", "&"}) {
    const int lead = LeadOf(candidate);
    bool matches = false;
    for (const ExpandedLine& line : front) {
      matches = matches || Matches(candidate, lead, line.text, line.lead);
    }
    for (const ExpandedLine& line : back) {
      matches = matches || Matches(candidate, lead, line.text, line.lead);
    }
    if (!matches) return std::string(candidate);
  }
  return std::nullopt;
}

}  // namespace

LearnedException ExceptionLearner::Room::Learn(const ExceptionForms& forms,
                                               std::span<const std::string_view> block,
                                               std::span<const std::string_view> block_sources,
                                               const ExpandContext& context) {
  expansion_.Expand(forms, context);
  std::span<const ExpandedLine> front = expansion_.front();
  std::span<const ExpandedLine> back = expansion_.back();
  const std::size_t n = block.size();
  if (SameLines(front, back, block)) return {};
  bool storable = true;
  for (std::string_view line : block) storable = storable && Storable(line);
  if (!storable) return {{}, "a line holds a Ctrl-Z or a NUL byte, which a setup file cannot hold"};

  const std::optional<std::string> spare_key = SpareKey(front, back);
  const std::string* spare = spare_key ? &*spare_key : nullptr;
  // The block's last lines that the tail gives, latest first.
  tail_match_.clear();  // tail index of block[n - 1 - k]
  for (std::size_t j = back.size(); tail_match_.size() < n && j > 0; --j) {
    if (back[j - 1].text == block[n - 1 - tail_match_.size()]) tail_match_.push_back(j - 1);
  }
  for (std::size_t s = tail_match_.size() + 1; s-- > 0;) {
    // The block's first lines that the template gives, earliest first.
    front_match_.clear();
    for (std::size_t j = 0; j < front.size() && front_match_.size() < n - s; ++j) {
      if (front[j].text == block[front_match_.size()]) front_match_.push_back(j);
    }
    for (std::size_t i = front_match_.size() + 1; i-- > 0;) {
      if (std::optional<std::vector<std::string>> entries =
              EntriesKeeping(i, s, block, block_sources, spare, context)) {
        return {std::move(*entries), std::nullopt};
      }
    }
  }
  // Every template and tail line deleted (a key of blanks matches every
  // line), every line of the block added.
  const Key all{" ", " ", " ", -1};
  std::span<const std::string_view> sources =
      block_sources.size() == block.size() ? block_sources : std::span<const std::string_view>();
  if (std::optional<std::vector<std::string>> entries =
          Entries(std::span<const Key>(&all, 1), block, sources, nullptr, context)) {
    return {std::move(*entries), std::nullopt};
  }
  return {{}, "a line holds all of \"]\", \"}\" and \")\", which no exception entry can add"};
}

ExceptionLearner::ExceptionLearner() : room_(std::make_unique<Room>()) {}
ExceptionLearner::~ExceptionLearner() = default;

LearnedException ExceptionLearner::Learn(const ExceptionForms& forms,
                                         std::span<const std::string_view> block,
                                         std::span<const std::string_view> block_sources,
                                         const ExpandContext& context) {
  return room_->Learn(forms, block, block_sources, context);
}

LearnedException LearnException(const ExceptionForms& forms,
                                std::span<const std::string_view> block,
                                std::span<const std::string_view> block_sources,
                                const ExpandContext& context) {
  return ExceptionLearner().Learn(forms, block, block_sources, context);
}

namespace {

// Room for an exception line's text: a continuation mark may follow it.
constexpr std::size_t kExceptionLineRoom = kSetupLineMax - 2;

}  // namespace

bool EntriesFitExceptionLines(const std::vector<std::string>& entries) {
  // A line that an entry does not fit in goes on in the next, which holds
  // an indent and the entry: only an entry too long for that, or too many
  // bytes in all, leave no lines.
  std::size_t bytes = 0;
  for (const std::string& entry : entries) {
    if (4 + entry.size() > kExceptionLineRoom) return false;
    bytes += entry.size();  // text and 3 each
  }
  return bytes <= kExceptionCapacity;
}

std::optional<std::vector<std::string>> ExceptionLines(std::string_view mask,
                                                       const std::vector<std::string>& entries) {
  if (!EntriesFitExceptionLines(entries)) return std::nullopt;
  std::vector<std::string> lines;
  std::string line(mask);
  for (const std::string& entry : entries) {
    if (line.size() + 1 + entry.size() > kExceptionLineRoom) {
      line += " \\";
      lines.push_back(std::move(line));
      line = "   ";
    }
    line += ' ';
    line += entry;
  }
  lines.push_back(std::move(line));
  return lines;
}

}  // namespace vostel
