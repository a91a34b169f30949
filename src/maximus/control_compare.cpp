/*
 * Compares two control files area by area. Compiling turns each block into its name, its byte
 * range and its values as NUL-ended strings, and leaves out the block a fatal message stops in and
 * those after it. The comparison pairs the areas of both files by one key after another, marks the
 * pairs that are out of order, then lists what differs in each. FreshStarts finds lines where
 * reading could begin anew, and LastSameStart picks the last of them inside a given stretch of
 * leading bytes; from_area and `leading` stand for areas left out ahead.
 */
#include "maximus/control_compare.h"

#include <algorithm>
#include <unordered_map>

#include "base/keyword.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// A path as two files may write it: letter case and a closing delimiter
// aside.
std::string PathKey(std::string_view path) {
  // Blanks go first, since one after the closing delimiter would hide it. A path of delimiters
  // alone ends up empty, which KeyOf takes as no key. Slashes inside the path stay as they are, so
  // C:/MSG and C:\MSG are different keys.
  path = TrimEnd(path);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return Upper(path);
}

bool IsBlankLine(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::size_t EndLength(LineEnd end) {
  return end == LineEnd::kCrLf ? 2 : end == LineEnd::kLf ? 1 : 0;
}

// The style words in one order: the storage, then each bit set.
std::string StyleText(const MsgAreaBlock& block) {
  // The table's order decides the text, so Echo and Pub on a Squish area give `Squish Pub Echo`
  // however the block orders them, and a mere reordering is no change. A bit without a row here
  // would not show in a comparison.
  static constexpr std::pair<std::uint32_t, std::string_view> kWords[] = {
      {style::kPvt, "Pvt"},
      {style::kPub, "Pub"},
      {style::kNet, "Net"},
      {style::kEcho, "Echo"},
      {style::kConf, "Conf"},
      {style::kHiBit, "HiBit"},
      {style::kAnon, "Anon"},
      {style::kReadOnly, "ReadOnly"},
      {style::kHidden, "Hidden"},
      {style::kNoNameKludge, "NoNameKludge"},
      {style::kRealName, "RealName"},
      {style::kAlias, "Alias"},
      {style::kAudit, "Audit"},
      {style::kAttach, "Attach"},
      {style::kNoMailCheck, "NoMailCheck"},
  };
  std::string text = block.storage == Storage::kSquish ? "Squish" : "*.MSG";
  for (const auto& [bit, word] : kWords) {
    if ((block.style & bit) == 0) continue;
    text += ' ';
    text += word;
  }
  return text;
}

// An absent zone, net or point is left out rather than written as 0: 1:2/3.4 without its zone is
// 2/3.4, which differs from 0:2/3.4.
std::string AddressText(const OriginAddress& address) {
  if (address.is_default) return ".";
  std::string text;
  if (address.zone) {
    text += std::to_string(*address.zone);
    text += ':';
  }
  if (address.net) {
    text += std::to_string(*address.net);
    text += '/';
  }
  text += std::to_string(address.node);
  if (address.point) {
    text += '.';
    text += std::to_string(*address.point);
  }
  return text;
}

// Every value of the block as the compiler stores it, in AreaValue order.
std::array<std::string, kAreaValueCount> ValuesOf(const MsgAreaBlock& block) {
  auto text = [](const std::optional<BlockValue>& v) {
    return v ? std::string(v->text) : std::string();
  };
  auto pair = [](const std::optional<MenuPair>& p) {
    return p ? std::string(p->menu) + " " + std::string(p->other) : std::string();
  };
  std::array<std::string, kAreaValueCount> values;
  values[static_cast<std::size_t>(AreaValue::kAcs)] = text(block.acs);
  values[static_cast<std::size_t>(AreaValue::kTag)] = text(block.tag);
  values[static_cast<std::size_t>(AreaValue::kDesc)] = text(block.desc);
  values[static_cast<std::size_t>(AreaValue::kPath)] = block.stored_path;
  values[static_cast<std::size_t>(AreaValue::kAttachPath)] = text(block.attach_path);
  // Only the first four characters count, so owners that differ from the fifth on compare equal.
  values[static_cast<std::size_t>(AreaValue::kOwner)] = text(block.owner).substr(0, 4);
  values[static_cast<std::size_t>(AreaValue::kStyle)] = StyleText(block);
  values[static_cast<std::size_t>(AreaValue::kRenumMax)] = std::to_string(block.renum_max);
  values[static_cast<std::size_t>(AreaValue::kRenumDays)] = std::to_string(block.renum_days);
  // Without an origin the value stays empty; with one it holds at least the two addresses, so an
  // origin with no text still differs from none.
  if (block.origin) {
    std::string& origin = values[static_cast<std::size_t>(AreaValue::kOrigin)];
    origin = AddressText(block.origin->primary);
    origin += ' ';
    origin += AddressText(block.origin->seenby);
    origin += ' ';
    origin += block.origin->text;
  }
  values[static_cast<std::size_t>(AreaValue::kMenuName)] = pair(block.menu_name);
  values[static_cast<std::size_t>(AreaValue::kBarricade)] = pair(block.barricade);
  std::string& overrides = values[static_cast<std::size_t>(AreaValue::kOverride)];
  for (const OverrideLine& o : block.overrides) {
    // All overrides make up one value, so a changed order counts as a change just as a changed
    // entry does.
    if (!overrides.empty()) overrides += "; ";
    overrides.append(o.menu).append(1, ' ').append(o.option).append(1, ' ').append(o.acs);
    if (!o.letter.empty()) overrides.append(1, ' ').append(o.letter);
  }
  return values;
}

// The line of a piece of the block, found among the block's lines (cheaper
// than working the piece out).
std::size_t LineOfPiece(const ControlFile& file, const MsgAreaBlock& block, std::size_t piece) {
  // Binary search for the last line whose first piece is not past `piece`, which must lie in this
  // block. mid rounds up because low = mid has to make progress: for low 4 and high 5 it is 5,
  // where rounding down would give 4 again and never end.
  std::size_t low = block.first_line, high = block.last_line;
  while (low < high) {
    std::size_t mid = low + (high - low + 1) / 2;
    if (file.first_piece(mid) <= piece) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  while (low > block.first_line && file.piece_count(low) == 0) --low;
  return low;
}

// The lines of the block that set its values, in file order.
std::vector<ValueLine> LinesOf(const ControlFile& file, const MsgAreaBlock& block) {
  std::vector<std::pair<std::size_t, AreaValue>> pieces;
  auto add = [&pieces](const auto& v, AreaValue value) {
    if (v) pieces.emplace_back(v->piece, value);
  };
  add(block.acs, AreaValue::kAcs);
  add(block.tag, AreaValue::kTag);
  add(block.desc, AreaValue::kDesc);
  add(block.path, AreaValue::kPath);
  add(block.attach_path, AreaValue::kAttachPath);
  add(block.owner, AreaValue::kOwner);
  for (std::size_t p : block.style_pieces) pieces.emplace_back(p, AreaValue::kStyle);
  if (block.renum_max_piece) pieces.emplace_back(*block.renum_max_piece, AreaValue::kRenumMax);
  if (block.renum_days_piece) pieces.emplace_back(*block.renum_days_piece, AreaValue::kRenumDays);
  add(block.origin, AreaValue::kOrigin);
  add(block.menu_name, AreaValue::kMenuName);
  add(block.barricade, AreaValue::kBarricade);
  for (const OverrideLine& o : block.overrides) pieces.emplace_back(o.piece, AreaValue::kOverride);
  // The pieces were gathered value by value; sorting by piece number brings them into file order.
  std::sort(pieces.begin(), pieces.end());
  std::vector<ValueLine> lines;
  lines.reserve(pieces.size());
  const ControlSequence<ControlLine> file_lines = file.lines();
  for (const auto& [piece, value] : pieces) {
    const ControlLine line = file_lines[LineOfPiece(file, block, piece)];
    lines.push_back(ValueLine{value, line.number, line.text});
  }
  return lines;
}

// The lines of a block's bytes, each without its line end (a CR before the
// LF counts as part of the end).
std::vector<std::string_view> LineTexts(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    // Without a LF, substr takes the rest as the last line, and a CR at its end stays. Bytes that
    // end in LF give no empty line after it.
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

// The keys of the matching passes, in their order.
enum class Key { kTag, kUpperTag, kPath, kDesc, kName };

// An area without the key sits out that pass. The description serves only areas without a tag, and
// the name only those with neither tag nor path, so these weak keys never pair an area that has a
// better one.
std::optional<std::string> KeyOf(const CompiledArea& area, Key key) {
  std::string_view tag = TrimEnd(area.value(AreaValue::kTag));
  // The path's key is made only for the passes that use it.
  auto path_key = [&area] { return PathKey(area.value(AreaValue::kPath)); };
  switch (key) {
    case Key::kTag:
      if (!tag.empty()) return std::string(tag);
      break;
    case Key::kUpperTag:
      if (!tag.empty()) return Upper(tag);
      break;
    case Key::kPath:
      if (std::string path = path_key(); !path.empty()) return path;
      break;
    case Key::kDesc:
      if (tag.empty()) {
        std::string_view desc = TrimEnd(area.value(AreaValue::kDesc));
        if (!desc.empty()) return std::string(desc);
      }
      break;
    case Key::kName:
      if (tag.empty() && path_key().empty()) return area.name;
      break;
  }
  return std::nullopt;
}

// The pairs (sorted by `before`) that are out of the order of the others:
// all but a longest run whose `after` indexes rise.
void MarkMoved(std::vector<AreaPair>& pairs) {
  std::vector<std::size_t> tails;  // pair index ending the best run of each length
  std::vector<std::size_t> previous(pairs.size(), static_cast<std::size_t>(-1));
  // tails holds, for each run length, the pair with the smallest `after` that ends such a run.
  // With `after` 0, 3, 1, 2 it goes from pairs 0, 1 to 0, 2 and then 0, 2, 3; the walk back from
  // pair 3 gives 3, 2, 0, so pair 1 alone is moved.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto at =
        std::lower_bound(tails.begin(), tails.end(), pairs[i].after,
                         [&](std::size_t t, std::size_t after) { return pairs[t].after < after; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  for (AreaPair& pair : pairs) pair.moved = true;
  // With no pairs the walk would start at previous.size(), which is 0 and fails the bounds test at
  // once.
  for (std::size_t i = tails.empty() ? previous.size() : tails.back();
       i != static_cast<std::size_t>(-1) && i < pairs.size(); i = previous[i]) {
    pairs[i].moved = false;
  }
}

}  // namespace

std::string_view AreaValueName(AreaValue value) {
  switch (value) {
    case AreaValue::kAcs:
      return "ACS";
    case AreaValue::kTag:
      return "Tag";
    case AreaValue::kDesc:
      return "Desc";
    case AreaValue::kPath:
      return "Path";
    case AreaValue::kAttachPath:
      return "AttachPath";
    case AreaValue::kOwner:
      return "Owner";
    case AreaValue::kStyle:
      return "Style";
    case AreaValue::kRenumMax:
      return "Renum Max";
    case AreaValue::kRenumDays:
      return "Renum Days";
    case AreaValue::kOrigin:
      return "Origin";
    case AreaValue::kMenuName:
      return "MenuName";
    case AreaValue::kBarricade:
      return "Barricade";
    case AreaValue::kOverride:
      return "Override";
  }
  return "";
}

// Skips one NUL-ended string for each value ahead of `which`, so an index of 2 skips two. When
// `values` is empty, find gives npos, npos + 1 wraps to 0 and the result is empty.
std::string_view CompiledArea::value(AreaValue which) const {
  std::string_view rest = values;
  for (std::size_t i = 0; i < static_cast<std::size_t>(which); ++i) {
    rest.remove_prefix(rest.find('\0') + 1);
  }
  return rest.substr(0, rest.find('\0'));
}

CompiledControl CompileControl(const ControlFile& file, ValueLines lines_kept,
                               std::size_t from_area) {
  CompiledControl compiled;
  compiled.bytes = file.bytes();
  const ControlSequence<ControlLine> lines = file.lines();
  for (const ControlLine& line : lines) compiled.lf_ends |= line.end == LineEnd::kLf;
  std::optional<std::size_t> stopped_in;
  for (const ControlMessage& m : file.messages()) {
    if (m.kind != MessageClass::kFatal) continue;
    const ControlPiece& piece = file.pieces()[m.piece];
    compiled.fatal = m.text;
    compiled.fatal_line = lines[piece.line].number;
    stopped_in = piece.block;
    break;
  }
  // The min keeps the subtraction from wrapping to a huge size when from_area is past the last
  // block.
  compiled.areas.reserve(file.blocks().size() - std::min(from_area, file.blocks().size()));
  std::string values;
  for (std::size_t b = from_area; b < file.blocks().size(); ++b) {
    // A stop in block 3 keeps blocks 0 to 2.
    if (stopped_in && b >= *stopped_in) break;
    const MsgAreaBlock& block = file.blocks()[b];
    CompiledArea area;
    area.name = block.name;
    area.line = lines[block.first_line].number;
    area.begin = lines[block.first_line].offset;
    std::size_t last = block.last_line;
    while (last + 1 < lines.size() && IsBlankLine(lines[last + 1].text)) ++last;
    // Blank lines after the block belong to the area. The end is one past the last line's end:
    // offset 100, 11 characters and CR LF give 113.
    area.end = lines[last].offset + lines[last].text.size() + EndLength(lines[last].end);
    // Gathered apart, so that each area's values take no more room than
    // they fill.
    values.clear();
    for (const std::string& value : ValuesOf(block)) {
      // A value is cut at a NUL of its own, since value() counts NULs and one too many would shift
      // each later value. Without one, find gives npos and the value is taken whole.
      values.append(value, 0, value.find('\0'));
      values += '\0';
    }
    area.values = values;
    if (lines_kept == ValueLines::kKept) area.lines = LinesOf(file, block);
    compiled.areas.push_back(std::move(area));
  }
  return compiled;
}

// The reader's copy of the bytes dies with this call, so the result must view `bytes`, which has
// to outlive it. The distance of a line from the copy's start is its offset in both.
CompiledControl CompileControl(std::string_view bytes, ValueLines lines_kept) {
  ControlFile file{std::string(bytes)};
  CompiledControl compiled = CompileControl(file, lines_kept);
  // The views point into the reader's copy: move them to `bytes`.
  compiled.bytes = bytes;
  const char* copy = file.bytes().data();
  for (CompiledArea& area : compiled.areas) {
    for (ValueLine& line : area.lines) {
      line.text = bytes.substr(static_cast<std::size_t>(line.text.data() - copy), line.text.size());
    }
  }
  return compiled;
}

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Which area of the other file each area is, or kNone: by each key in turn,
// the first free area of `before` with the key for each area of `after`.
struct Matches {
  std::vector<std::size_t> of_before, of_after;
};

Matches MatchAreas(const CompiledControl& before, const CompiledControl& after) {
  Matches m{std::vector<std::size_t>(before.areas.size(), kNone),
            std::vector<std::size_t>(after.areas.size(), kNone)};
  // The next area of `before` with the same key in the pass that runs (each
  // pass links the areas it puts in its chains afresh).
  std::vector<std::size_t> next_of(before.areas.size(), kNone);
  // Each key twice: with the name first, so that of areas that share a key
  // those that keep their name pair up.
  // Once every area of `after` is matched, no pass matches more.
  std::size_t unmatched = after.areas.size();
  // Two passes a key: 0 is the tag with the name, 1 the tag alone, 2 the upper-case tag with the
  // name, and so on to 9, the name key alone. A match is never undone, so the stricter keys have
  // to run first. Another Key would need the bound raised by two.
  for (int pass = 0; pass < 10 && unmatched != 0; ++pass) {
    Key key = static_cast<Key>(pass / 2);
    bool with_name = pass % 2 == 0;
    auto key_of = [key, with_name](const CompiledArea& area) {
      std::optional<std::string> k = KeyOf(area, key);
      // The NUL keeps key and name apart, so that key A with name BC is not taken for AB with C.
      if (k && with_name) *k += '\0' + area.name;
      return k;
    };
    // The areas of `before` not yet matched, by key, in file order: the
    // first and last of each key, and each one's next in `next_of`.
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> free;
    for (std::size_t b = 0; b < before.areas.size(); ++b) {
      if (m.of_before[b] != kNone) continue;
      std::optional<std::string> k = key_of(before.areas[b]);
      if (!k) continue;
      // A link left from an earlier pass could lead to an area matched since then.
      next_of[b] = kNone;
      auto [it, first] = free.try_emplace(std::move(*k), b, b);
      if (!first) {
        next_of[it->second.second] = b;
        it->second.second = b;
      }
    }
    if (free.empty()) continue;
    for (std::size_t a = 0; a < after.areas.size(); ++a) {
      if (m.of_after[a] != kNone) continue;
      std::optional<std::string> k = key_of(after.areas[a]);
      if (!k) continue;
      auto it = free.find(*k);
      if (it == free.end()) continue;
      // A reference into the map, so moving it on takes the area off the chain. If areas 2 and 5
      // of `before` share a key, the first area of `after` with it gets 2, the second 5, and a
      // third finds kNone and waits for a later pass.
      std::size_t& candidate = it->second.first;
      if (candidate == kNone) continue;
      std::size_t b = candidate;
      candidate = next_of[b];
      m.of_before[b] = a;
      m.of_after[a] = b;
      --unmatched;
    }
  }
  return m;
}

// What differs between the two areas of a pair: name, values, lines.
void DescribePair(const CompiledControl& before, const CompiledControl& after, bool line_for_line,
                  AreaPair& pair) {
  const CompiledArea& old_area = before.areas[pair.before];
  const CompiledArea& new_area = after.areas[pair.after];
  pair.renamed = old_area.name != new_area.name;
  if (old_area.values != new_area.values) {
    for (std::size_t v = 0; v < kAreaValueCount; ++v) {
      AreaValue value = static_cast<AreaValue>(v);
      std::string_view old_value = old_area.value(value), new_value = new_area.value(value);
      if (old_value != new_value) pair.changes.push_back(ValueChange{value, old_value, new_value});
    }
  }
  // These ranges take in layout and the blank lines after the block, so same_lines can be false
  // where no value changed.
  std::string_view old_bytes = before.bytes.substr(old_area.begin, old_area.end - old_area.begin);
  std::string_view new_bytes = after.bytes.substr(new_area.begin, new_area.end - new_area.begin);
  // Compared by lines, a CR before the LF is ignored, so a `before` with bare LF ends can still
  // match an `after` with CR LF.
  pair.same_lines =
      line_for_line ? LineTexts(old_bytes) == LineTexts(new_bytes) : old_bytes == new_bytes;
}

}  // namespace

ControlComparison CompareControls(const CompiledControl& before, const CompiledControl& after) {
  return CompareControls(before, 0, after);
}

// `leading` areas count as unchanged and as the same lines without being looked at. The indexes in
// pairs, removed and added are those of the two areas vectors, without `leading` added.
ControlComparison CompareControls(const CompiledControl& before, std::size_t leading,
                                  const CompiledControl& after) {
  ControlComparison result;
  result.leading = leading;
  result.unchanged = leading;
  result.same_lines = leading;
  result.line_for_line = before.lf_ends;
  Matches matches = MatchAreas(before, after);
  // Going through `before` in order leaves the pairs sorted by that index, as MarkMoved needs.
  for (std::size_t b = 0; b < before.areas.size(); ++b) {
    if (matches.of_before[b] == kNone) {
      result.removed.push_back(b);
      continue;
    }
    AreaPair pair;
    pair.before = b;
    pair.after = matches.of_before[b];
    result.pairs.push_back(pair);
  }
  for (std::size_t a = 0; a < after.areas.size(); ++a) {
    if (matches.of_after[a] == kNone) result.added.push_back(a);
  }
  MarkMoved(result.pairs);
  for (AreaPair& pair : result.pairs) {
    DescribePair(before, after, result.line_for_line, pair);
    // One pair can count as renamed, moved and changed at once, so these three need not add up to
    // a number of areas.
    result.renamed += pair.renamed;
    result.moved += pair.moved;
    result.changed += !pair.changes.empty();
    result.unchanged += !pair.renamed && !pair.moved && pair.changes.empty();
    result.same_lines += pair.same_lines;
  }
  // This has to follow MarkMoved: with the pairs already in the order of `after`, all would rise
  // and none be marked.
  std::sort(result.pairs.begin(), result.pairs.end(),
            [](const AreaPair& x, const AreaPair& y) { return x.after < y.after; });
  result.fatal_differs = before.fatal.has_value() != after.fatal.has_value() ||
                         (before.fatal && *before.fatal != *after.fatal);
  return result;
}

// Gives the result for a file that is the same in both versions without matching anything: its
// areas all go into `leading`, and pairs stays empty.
ControlComparison SameControls(const CompiledControl& file, std::size_t leading) {
  ControlComparison result;
  result.leading = leading + file.areas.size();
  result.unchanged = result.leading;
  result.same_lines = result.leading;
  result.line_for_line = file.lf_ends;
  return result;
}

std::vector<FreshStart> FreshStarts(const ControlFile& file) {
  std::vector<FreshStart> starts;
  starts.reserve(file.blocks().size());  // at most one a block
  const ControlSequence<ControlLine> lines = file.lines();
  std::size_t areas = 0;
  // Whether the state the compiler is in at the top level is still the one
  // it begins in: a division and an Include change it (for good, taken so),
  // as does a block left open.
  bool changed = false, closed = true;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::size_t first = file.first_piece(l);
    for (std::size_t p = first; p < first + file.piece_count(l); ++p) {
      switch (file.statement_of(p)) {
        case Statement::kMsgDivisionBegin:
        case Statement::kMsgDivisionEnd:
        case Statement::kInclude:
          // Nothing sets this back, so no start follows the first division or Include, though
          // areas are still counted.
          changed = true;
          break;
        case Statement::kEnd:
          closed = true;
          break;
        case Statement::kMsgArea:
          // The MsgArea must be the line's first piece, because the start is recorded as the
          // offset of the whole line.
          if (!changed && closed && p == first) {
            starts.push_back(FreshStart{static_cast<std::uint32_t>(areas),
                                        static_cast<std::uint32_t>(lines[l].offset),
                                        static_cast<std::uint32_t>(lines[l].number)});
          }
          ++areas;
          closed = false;
          break;
        default:
          break;
      }
    }
  }
  // A start's number counts the MsgArea statements before it, which is a block index only while
  // each statement made one block; if the totals differ, no start is given.
  if (areas != file.blocks().size()) starts.clear();
  return starts;
}

// Finds the last start whose whole first line, LF included, lies below `same`; `starts` must rise
// by begin, as FreshStarts gives them. With starts at 100 and 200, their LFs at 111 and 211, and
// `same` 205, the one at 200 is passed over, as its line may go on differently, and 100 is
// returned. If none fits, the result is a default FreshStart.
FreshStart LastSameStart(const std::vector<FreshStart>& starts, std::string_view bytes,
                         std::size_t same) {
  auto at = std::partition_point(starts.begin(), starts.end(),
                                 [same](const FreshStart& start) { return start.begin < same; });
  while (at != starts.begin()) {
    --at;
    std::size_t lf = bytes.find('\n', at->begin);
    if (lf != std::string_view::npos && lf < same) return *at;
  }
  return FreshStart{};
}

// Only the first count carries the noun: `1 area added, 0 removed`, but `0 areas added`.
std::string ComparisonSummary(const ControlComparison& c) {
  return FormatToBuffer("%u %s added, %u removed, %u renamed, %u moved, %u changed, %u unchanged",
                        c.added.size(), c.added.size() == 1 ? "area" : "areas", c.removed.size(),
                        c.renamed, c.moved, c.changed, c.unchanged);
}

}  // namespace vostel
