#include "learn/exception_learner.h"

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

// The shortest leading words of `source` (a template line) that delete
// `line` and none of `kept`.
std::optional<Key> KeyFor(const std::string& source, const std::string& line,
                          const std::vector<const std::string*>& kept,
                          const ExpandContext& context) {
  std::size_t at = 0;
  while (at < source.size()) {
    while (at < source.size() && (source[at] == ' ' || source[at] == '\t')) ++at;
    if (at == source.size()) break;
    while (at < source.size() && source[at] != ' ' && source[at] != '\t') ++at;
    std::string prefix = source.substr(0, at);
    std::string expanded = ExpandTemplateLine(prefix, context);
    if (!HasMoreThanBlanks(expanded) || !KeyMatches(expanded, line)) continue;
    bool spares_kept = true;
    for (const std::string* k : kept) spares_kept = spares_kept && !KeyMatches(expanded, *k);
    if (spares_kept) return Key{TemplateEntryText(prefix), expanded, prefix};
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

LearnedException LearnException(std::span<const std::string> template_lines,
                                std::span<const std::string> tail_lines,
                                std::span<const std::string_view> block,
                                std::span<const std::string_view> block_sources,
                                const ExpandContext& context) {
  auto sources_of = [&](std::size_t at, std::size_t count) {
    return block_sources.size() == block.size() ? block_sources.subspan(at, count)
                                                : std::span<const std::string_view>();
  };
  std::vector<std::string> front, back;  // expanded for the area
  for (const std::string& line : template_lines) front.push_back(ExpandTemplateLine(line, context));
  for (const std::string& line : tail_lines) back.push_back(ExpandTemplateLine(line, context));
  const std::size_t n = block.size();
  {
    bool same = front.size() + back.size() == n;
    for (std::size_t i = 0; same && i < front.size(); ++i) same = front[i] == block[i];
    for (std::size_t i = 0; same && i < back.size(); ++i) same = back[i] == block[front.size() + i];
    if (same) return {};
  }
  bool storable = true;
  for (std::string_view line : block) storable = storable && Storable(line);
  if (!storable) return {{}, "a line holds a Ctrl-Z or a NUL byte, which a setup file cannot hold"};

  // A key that matches no line of the template and tail.
  std::optional<std::string> spare_key;
  for (const char* candidate : {"~", "`", "^", "=", "!", "@", "&"}) {
    bool matches = false;
    for (const std::string& line : front) matches = matches || KeyMatches(candidate, line);
    for (const std::string& line : back) matches = matches || KeyMatches(candidate, line);
    if (!matches) {
      spare_key = candidate;
      break;
    }
  }
  const std::string* spare = spare_key ? &*spare_key : nullptr;

  // The block's last lines that the tail gives, latest first.
  std::vector<std::size_t> tail_match;  // tail index of block[n - 1 - k]
  for (std::size_t j = back.size(); tail_match.size() < n && j > 0; --j) {
    if (back[j - 1] == block[n - 1 - tail_match.size()]) tail_match.push_back(j - 1);
  }
  for (std::size_t s = tail_match.size() + 1; s-- > 0;) {
    // The block's first lines that the template gives, earliest first.
    std::vector<std::size_t> front_match;
    for (std::size_t j = 0; j < front.size() && front_match.size() < n - s; ++j) {
      if (front[j] == block[front_match.size()]) front_match.push_back(j);
    }
    for (std::size_t i = front_match.size() + 1; i-- > 0;) {
      std::span<const std::string_view> added = block.subspan(i, n - s - i);
      std::vector<bool> keep_front(front.size(), false), keep_back(back.size(), false);
      for (std::size_t k = 0; k < i; ++k) keep_front[front_match[k]] = true;
      for (std::size_t k = 0; k < s; ++k) keep_back[tail_match[k]] = true;
      std::vector<const std::string*> kept;
      for (std::size_t j = 0; j < front.size(); ++j) {
        if (keep_front[j]) kept.push_back(&front[j]);
      }
      for (std::size_t j = 0; j < back.size(); ++j) {
        if (keep_back[j]) kept.push_back(&back[j]);
      }
      std::vector<Key> keys;
      bool keyed = true;
      auto delete_unkept = [&](std::span<const std::string> sources,
                               const std::vector<std::string>& lines,
                               const std::vector<bool>& keep) {
        for (std::size_t j = 0; keyed && j < lines.size(); ++j) {
          if (keep[j]) continue;
          // A line that an earlier key deletes needs no key of its own.
          bool gone = false;
          for (const Key& key : keys) gone = gone || KeyMatches(key.expanded, lines[j]);
          if (gone) continue;
          std::optional<Key> key = KeyFor(sources[j], lines[j], kept, context);
          if (key) {
            keys.push_back(*key);
          } else {
            keyed = false;
          }
        }
      };
      delete_unkept(template_lines, front, keep_front);
      delete_unkept(tail_lines, back, keep_back);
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
