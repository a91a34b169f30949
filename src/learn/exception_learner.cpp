#include "learn/exception_learner.h"

#include <algorithm>

#include "base/fatal.h"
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
  return text.find_first_of(std::string_view("\x1a\n\0", 3)) == std::string_view::npos;
}

struct Key {
  std::string source;    // as the entry writes it
  std::string expanded;  // for this area
  std::string prefix;    // as the template line has it
};

// A template or tail line expanded for the area, and where each of its
// pieces begins in the expansion: the expansion of its leading words is a
// prefix of the line's own, as no token holds a blank.
struct ExpandedLine {
  const CompiledLine* compiled;
  std::string_view text;        // the expansion
  std::size_t first_piece = 0;  // in the expansion's piece starts
};

class Expansion {
 public:
  Expansion(const ExceptionForms& forms, const ExpandContext& context)
      : front_size_(forms.front().size()) {
    std::size_t lines = forms.front().size() + forms.back().size(), pieces = 0, bound = 0;
    for (const auto* part : {&forms.front(), &forms.back()}) {
      for (const CompiledLine& line : *part) {
        pieces += line.pieces().size();
        bound += line.Bound(context);
      }
    }
    lines_.reserve(lines);
    ends_.reserve(lines);
    starts_.reserve(pieces);
    bytes_.resize(bound);
    char* at = bytes_.data();
    for (const auto* part : {&forms.front(), &forms.back()}) {
      for (const CompiledLine& line : *part) at = Add(line, context, at);
    }
    bytes_.resize(static_cast<std::size_t>(at - bytes_.data()));
    // The views are made once the bytes no longer move.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!lines_[i].text.data()) {
        lines_[i].text = std::string_view(bytes_).substr(begin, ends_[i] - begin);
        begin = ends_[i];
      }
    }
  }
  std::span<const ExpandedLine> front() const {
    return std::span<const ExpandedLine>(lines_).first(front_size_);
  }
  std::span<const ExpandedLine> back() const {
    return std::span<const ExpandedLine>(lines_).subspan(front_size_);
  }

  // The expansion of the line's first `length` bytes, `length` at the end
  // of a word.
  std::string Prefix(const ExpandedLine& line, std::size_t length,
                     const ExpandContext& context) const {
    const std::string& text = line.compiled->text();
    if (length == text.size()) return std::string(line.text);
    const auto& pieces = line.compiled->pieces();
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const CompiledLine::Piece& piece = pieces[p];
      if (length < piece.offset || length >= piece.offset + piece.length) continue;
      if (piece.token != 0) break;
      std::size_t out =
          line.text.data() == text.data() ? piece.offset : starts_[line.first_piece + p];
      return std::string(line.text.substr(0, out + length - piece.offset));
    }
    return ExpandTemplateLine(std::string_view(text).substr(0, length), context);
  }

 private:
  // Expands the line at `at`, which has room for its bound; the end.
  char* Add(const CompiledLine& line, const ExpandContext& context, char* at) {
    ExpandedLine expanded{&line, {}, starts_.size()};
    // A line without tokens expands to itself.
    if (const std::string* literal = line.literal()) {
      expanded.text = *literal;
    } else {
      char* begin = at;
      for (const CompiledLine::Piece& piece : line.pieces()) {
        starts_.push_back(static_cast<std::size_t>(at - begin));
        if (piece.token == 0) {
          at = std::copy_n(line.text().data() + piece.offset, piece.length, at);
        } else {
          at = ExpandTokenTo(piece.token, context, at);
        }
      }
      if (line.error()) throw Fatal(*line.error());
    }
    lines_.push_back(expanded);
    ends_.push_back(static_cast<std::size_t>(at - bytes_.data()));
    return at;
  }

  std::size_t front_size_;
  std::string bytes_;
  std::vector<std::size_t> starts_, ends_;
  std::vector<ExpandedLine> lines_;
};

// The shortest leading words of `line`'s template line that delete it and
// none of `kept`.
std::optional<Key> KeyFor(const Expansion& expansion, const ExpandedLine& line,
                          const std::vector<std::string_view>& kept, const ExpandContext& context) {
  const std::string& source = line.compiled->text();
  std::size_t at = 0;
  while (at < source.size()) {
    while (at < source.size() && (source[at] == ' ' || source[at] == '\t')) ++at;
    if (at == source.size()) break;
    while (at < source.size() && source[at] != ' ' && source[at] != '\t') ++at;
    std::string expanded = expansion.Prefix(line, at, context);
    if (!HasMoreThanBlanks(expanded) || !KeyMatches(expanded, line.text)) continue;
    bool spares_kept = true;
    for (std::string_view k : kept) spares_kept = spares_kept && !KeyMatches(expanded, k);
    std::string_view prefix = std::string_view(source).substr(0, at);
    if (spares_kept) return Key{TemplateEntryText(prefix), expanded, std::string(prefix)};
  }
  return std::nullopt;
}

// The text of an entry that adds `line`, whose template form (the area's
// values as tokens) is `source`, behind `skip` bytes of the line and
// `source_skip` of the source: the tokens where they give the line's bytes,
// else the line as literal text.
std::string AddedText(std::string_view line, std::size_t skip, const std::string_view* source,
                      std::size_t source_skip, const ExpandContext& context) {
  if (source && source->size() >= source_skip) {
    std::string_view rest = source->substr(source_skip);
    if (ExpandTemplateLine(rest, context) == line.substr(skip)) return TemplateEntryText(rest);
  }
  return LiteralEntryText(line.substr(skip));
}

// The entries for deleting `deleted` (keys found) and adding `added`, whose
// template forms are `sources` (none when empty); `spare_key`, a key that
// matches no template or tail line, carries an empty line, else the key of
// a deleted line does.
std::optional<std::vector<std::string>> Entries(std::vector<Key> keys,
                                                std::span<const std::string_view> added,
                                                std::span<const std::string_view> sources,
                                                const std::string* spare_key,
                                                const ExpandContext& context) {
  std::vector<std::string> adds;
  std::vector<bool> used(keys.size(), false);
  for (std::size_t a = 0; a < added.size(); ++a) {
    std::string_view line = added[a];
    const std::string_view* source = a < sources.size() ? &sources[a] : nullptr;
    std::optional<std::string> entry;
    if (line.empty()) {
      // "$" replaces the lines of its key by what follows the bar: an empty
      // line. A key that matches no line of the template and tail, else the
      // key of a line deleted anyway.
      const std::string* key = spare_key;
      if (!key) {
        std::size_t k = 0;
        while (k < keys.size() && (keys[k].source.empty() || keys[k].source.back() == '%')) ++k;
        if (k < keys.size()) {
          used[k] = true;
          key = &keys[k].source;
        }
      }
      if (!key) return std::nullopt;
      entry = WrittenEntry('$', *key + "|");
      if (!entry) return std::nullopt;
      adds.push_back(*entry);
      continue;
    }
    for (std::size_t k = 0; k < keys.size() && !entry; ++k) {
      const Key& key = keys[k];
      // "*" writes the key and the rest: the key's bar must be a separator,
      // so the key may not end with "%".
      if (used[k] || key.source.empty() || key.source.back() == '%' ||
          !line.starts_with(key.expanded)) {
        continue;
      }
      const std::string_view* keyed_source =
          source && source->starts_with(key.prefix) ? source : nullptr;
      entry = WrittenEntry(
          '*', key.source + "|" +
                   AddedText(line, key.expanded.size(), keyed_source, key.prefix.size(), context));
      if (entry) used[k] = true;
    }
    if (!entry) entry = WrittenEntry('+', AddedText(line, 0, source, 0, context));
    if (!entry) return std::nullopt;
    adds.push_back(*entry);
  }
  std::vector<std::string> entries;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (used[k]) continue;
    std::optional<std::string> entry = WrittenEntry('-', keys[k].source);
    if (!entry) return std::nullopt;
    entries.push_back(*entry);
  }
  entries.insert(entries.end(), adds.begin(), adds.end());
  return entries;
}

}  // namespace

ExceptionForms::ExceptionForms(std::span<const std::string> template_lines,
                               std::span<const std::string> tail_lines) {
  front_.reserve(template_lines.size());
  back_.reserve(tail_lines.size());
  for (const std::string& line : template_lines) front_.emplace_back(line);
  for (const std::string& line : tail_lines) back_.emplace_back(line);
}

LearnedException LearnException(const ExceptionForms& forms,
                                std::span<const std::string_view> block,
                                std::span<const std::string_view> block_sources,
                                const ExpandContext& context) {
  auto sources_of = [&](std::size_t at, std::size_t count) {
    return block_sources.size() == block.size() ? block_sources.subspan(at, count)
                                                : std::span<const std::string_view>();
  };
  const Expansion expansion(forms, context);
  std::span<const ExpandedLine> front = expansion.front();
  std::span<const ExpandedLine> back = expansion.back();
  const std::size_t n = block.size();
  {
    bool same = front.size() + back.size() == n;
    for (std::size_t i = 0; same && i < front.size(); ++i) same = front[i].text == block[i];
    for (std::size_t i = 0; same && i < back.size(); ++i) {
      same = back[i].text == block[front.size() + i];
    }
    if (same) return {};
  }
  bool storable = true;
  for (std::string_view line : block) storable = storable && Storable(line);
  if (!storable) return {{}, "a line holds a Ctrl-Z or a NUL byte, which a setup file cannot hold"};

  // A key that matches no line of the template and tail.
  std::optional<std::string> spare_key;
  for (const char* candidate : {"~", "`", "^", "=", "!", "@", "&"}) {
    bool matches = false;
    for (const ExpandedLine& line : front) matches = matches || KeyMatches(candidate, line.text);
    for (const ExpandedLine& line : back) matches = matches || KeyMatches(candidate, line.text);
    if (!matches) {
      spare_key = candidate;
      break;
    }
  }
  const std::string* spare = spare_key ? &*spare_key : nullptr;

  // The block's last lines that the tail gives, latest first.
  std::vector<std::size_t> tail_match;  // tail index of block[n - 1 - k]
  for (std::size_t j = back.size(); tail_match.size() < n && j > 0; --j) {
    if (back[j - 1].text == block[n - 1 - tail_match.size()]) tail_match.push_back(j - 1);
  }
  for (std::size_t s = tail_match.size() + 1; s-- > 0;) {
    // The block's first lines that the template gives, earliest first.
    std::vector<std::size_t> front_match;
    for (std::size_t j = 0; j < front.size() && front_match.size() < n - s; ++j) {
      if (front[j].text == block[front_match.size()]) front_match.push_back(j);
    }
    for (std::size_t i = front_match.size() + 1; i-- > 0;) {
      std::span<const std::string_view> added = block.subspan(i, n - s - i);
      std::vector<bool> keep_front(front.size(), false), keep_back(back.size(), false);
      for (std::size_t k = 0; k < i; ++k) keep_front[front_match[k]] = true;
      for (std::size_t k = 0; k < s; ++k) keep_back[tail_match[k]] = true;
      std::vector<std::string_view> kept;
      for (std::size_t j = 0; j < front.size(); ++j) {
        if (keep_front[j]) kept.push_back(front[j].text);
      }
      for (std::size_t j = 0; j < back.size(); ++j) {
        if (keep_back[j]) kept.push_back(back[j].text);
      }
      std::vector<Key> keys;
      bool keyed = true;
      auto delete_unkept = [&](std::span<const ExpandedLine> lines, const std::vector<bool>& keep) {
        for (std::size_t j = 0; keyed && j < lines.size(); ++j) {
          if (keep[j]) continue;
          // A line that an earlier key deletes needs no key of its own.
          bool gone = false;
          for (const Key& key : keys) gone = gone || KeyMatches(key.expanded, lines[j].text);
          if (gone) continue;
          std::optional<Key> key = KeyFor(expansion, lines[j], kept, context);
          if (key) {
            keys.push_back(*key);
          } else {
            keyed = false;
          }
        }
      };
      delete_unkept(front, keep_front);
      delete_unkept(back, keep_back);
      if (!keyed) continue;
      if (std::optional<std::vector<std::string>> entries =
              Entries(keys, added, sources_of(i, added.size()), spare, context)) {
        return {*entries, std::nullopt};
      }
    }
  }
  // Every template and tail line deleted (a key of blanks matches every
  // line), every line of the block added.
  if (std::optional<std::vector<std::string>> entries =
          Entries({Key{" ", " ", " "}}, block, sources_of(0, block.size()), nullptr, context)) {
    return {*entries, std::nullopt};
  }
  return {{}, "a line holds all of \"]\", \"}\" and \")\", which no exception entry can add"};
}

std::optional<std::vector<std::string>> ExceptionLines(std::string_view mask,
                                                       const std::vector<std::string>& entries) {
  std::size_t bytes = 0;
  for (const std::string& entry : entries) bytes += entry.size();  // text and 3 each
  if (bytes > kExceptionCapacity) return std::nullopt;
  std::vector<std::string> lines;
  std::string line(mask);
  const std::size_t room = kSetupLineMax - 2;  // a continuation mark may follow
  for (const std::string& entry : entries) {
    if (4 + entry.size() > room) return std::nullopt;
    if (line.size() + 1 + entry.size() > room) {
      lines.push_back(line + " \\");
      line = "   ";
    }
    line += " " + entry;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace vostel
