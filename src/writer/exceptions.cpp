#include "writer/exceptions.h"

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/keyword.h"
#include "rt/flat_map.h"
#include "rt/words.h"

namespace vostel {

std::size_t FindSeparator(std::string_view text) {
  // Starting at 1 passes over a leading "|" and keeps text[i - 1] inside the text; an empty text
  // gives npos.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '|' && text[i - 1] != '%') return i;
  }
  return std::string_view::npos;
}

bool KeyMatches(std::string_view key, std::string_view line) {
  std::size_t k = 0, l = 0;
  for (;;) {
    // The end of the key is tested before the line is looked at, so a key of nothing but white
    // space matches even an empty line.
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

namespace {

// KeyMatches for a key already without white space and in upper case.
bool SqueezedKeyMatches(std::string_view key, std::string_view line) {
  std::size_t l = 0;
  for (char k : key) {
    while (l < line.size() && IsWordDelimiter(line[l])) ++l;
    if (l == line.size() || k != AsciiUpper(line[l])) return false;
    ++l;
  }
  return true;
}

}  // namespace

PreparedBlock PrepareBlock(const ExceptionBlockView& block) {
  PreparedBlock prepared;
  PrepareBlockInto(block, prepared);
  return prepared;
}

void PrepareBlockInto(const ExceptionBlockView& block, PreparedBlock& into) {
  // The entries of the block before are kept for their room: strings and
  // compiled lines are assigned, not made again.
  into.entries.resize(block.entries.size());
  into.keyed.clear();
  into.leads.reset();
  into.any_lead = false;
  for (std::size_t e = 0; e < block.entries.size(); ++e) {
    const ExceptionEntryView entry = block.entries[e];
    PreparedEntry& p = into.entries[e];
    p.key_with_tokens.reset();
    p.squeezed_key.clear();
    std::string_view text = entry.text;
    if (entry.action != '+') {
      std::string_view key = text.substr(0, FindSeparator(text));
      if (key.find('%') != std::string_view::npos) {
        p.key_with_tokens = std::make_unique<CompiledLine>(key);
      } else {
        p.squeezed_key.reserve(key.size());
        for (char c : key) {
          if (!IsWordDelimiter(c)) p.squeezed_key += AsciiUpper(c);
        }
      }
    }
    std::optional<std::string_view> added;
    if (entry.action == '+' || entry.action == '*') {
      // Every separator is taken out: the runs between them appended whole.
      std::string& line = into.spare;
      line.clear();
      std::size_t from = 0;
      for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '|' && text[i - 1] != '%') {
          line.append(text, from, i - from);
          from = i + 1;
        }
      }
      if (from < text.size()) line.append(text, from);
      added = line;
    } else if (entry.action == '$') {
      std::size_t sep = FindSeparator(text);
      added = sep == std::string_view::npos ? text : text.substr(sep + 1);
    }
    if (!added) {
      p.added.reset();
    } else if (p.added) {
      p.added->Assign(*added);
    } else {
      p.added.emplace(*added);
    }
    if (entry.action != '+') {
      into.keyed.push_back(e);
      if (p.key_with_tokens || p.squeezed_key.empty()) {
        into.any_lead = true;
      } else {
        into.leads.set(static_cast<unsigned char>(p.squeezed_key[0]));
      }
    }
  }
}

ExceptionSelector::ExceptionSelector(const std::vector<ExceptionBlock>& blocks) { Build(blocks); }

ExceptionSelector::ExceptionSelector(const ExceptionList& blocks) { Build(blocks); }

template <typename Blocks>
void ExceptionSelector::Build(const Blocks& blocks) {
  // A block whose mask an earlier block has already can never be chosen: the
  // earlier one has the same count and wins the tie. The distinct masks are
  // found by the hash of their text, those of one hash chained, without a
  // node for each.
  FlatMap<std::uint32_t> last_of_hash;  // the last distinct mask of a hash, + 1
  std::vector<std::uint32_t> before;    // per distinct mask: the one before of its hash, + 1
  std::vector<std::string_view> masks;
  masks.reserve(blocks.size());
  before.reserve(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::string_view mask = blocks[b].mask;
    std::uint32_t& last = last_of_hash[std::hash<std::string_view>{}(mask)];
    std::uint32_t k = last;
    while (k != 0 && masks[k - 1] != mask) k = before[k - 1];
    if (k != 0) continue;
    masks.push_back(mask);
    before.push_back(last);
    last = static_cast<std::uint32_t>(masks.size());
    block_of_mask_.push_back(b);
  }
  masks_ = MaskSet(masks);
}

std::optional<std::size_t> ExceptionSelector::SelectIndex(std::string_view tag,
                                                          MaskSet::Matcher& matcher) const {
  std::optional<MaskSet::Best> best = matcher.BestMatch(tag);
  if (!best) return std::nullopt;
  return block_of_mask_[best->index];
}

bool FilterExpandedLine(const PreparedBlock& block, std::string_view line,
                        const ExpandContext& context, std::string& expanded) {
  // The line's first byte that is no white space, in upper case: most keys
  // differ from the line there.
  std::size_t first = 0;
  while (first < line.size() && IsWordDelimiter(line[first])) ++first;
  char lead = first < line.size() ? AsciiUpper(line[first]) : '\0';
  // A line of white space alone has no first byte to test, and only an empty key or one with
  // tokens could match it.
  if (!block.any_lead &&
      (first == line.size() || !block.leads.test(static_cast<unsigned char>(lead)))) {
    return false;
  }
  for (std::size_t e : block.keyed) {
    const PreparedEntry& entry = block.entries[e];
    if (!entry.key_with_tokens) {
      // A key without a token expands to itself.
      const std::string& key = entry.squeezed_key;
      if (key.empty() || (key[0] == lead && SqueezedKeyMatches(key, line.substr(first)))) {
        return true;
      }
      continue;
    }
    // Done anew for each line that gets this far; KeyMatches leaves out the white space that the
    // expanded values bring in.
    entry.key_with_tokens->ExpandInto(context, expanded);
    if (KeyMatches(expanded, line)) return true;
  }
  return false;
}

void WriteExceptionLines(const PreparedBlock& block, const ExpandContext& context,
                         LineSink& output) {
  for (const PreparedEntry& entry : block.entries) {
    if (!entry.added) continue;
    // A line whose token ends the run is left in the room, not committed.
    char* room = output.LineRoom(entry.added->Bound(context));
    output.CommitLine(static_cast<std::size_t>(entry.added->ExpandTo(context, room) - room));
  }
}

}  // namespace vostel
