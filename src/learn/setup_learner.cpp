/*
 * Matches the blocks of a control file to the areas of a FastEcho file and derives a setup text
 * from the pairs. LearnSetup checks the bytes and parts them into blocks; LearnFromBlocks does the
 * rest in steps that feed each other: matching, levels, templates and tails, order, exceptions.
 * The steps share one list of common blocks, where the first reason that stops a block is kept as
 * its trouble and bars it from the later learning steps. At the end the learned text is run in
 * memory, and the comparison of its output with the source blocks decides what counts as
 * reproduced.
 */
#include "learn/setup_learner.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "base/fatal.h"
#include "base/group_id.h"
#include "base/keyword.h"
#include "base/limits.h"
#include "fastecho/area_reader.h"
#include "learn/exception_learner.h"
#include "learn/line_tokens.h"
#include "learn/order_plan.h"
#include "learn/setup_run.h"
#include "learn/setup_text.h"
#include "rt/format.h"

namespace vostel {
namespace {

// Stands for "no index" in the tables that link blocks, records, common blocks and kept areas; 0
// is a valid index in each of them.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Returns a view into the caller's text, so the result lives no longer than that text. Blanks at
// the front stay.
std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Makes the keys for lookups that ignore letter case: tags, paths and block names. Both sides of a
// lookup must go through it.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// A path as both files may write it: letter case and a closing delimiter
// aside.
std::string PathKey(std::string_view path) {
  path = TrimEnd(path);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return Upper(path);
}

// Whether a tag can stand as an exception line's mask that matches it alone.
bool FitsExceptionMask(std::string_view tag) {
  // A blank would end the mask early on its line, and a wildcard could match other tags as well,
  // so one such character rules the tag out.
  if (tag.empty()) return false;
  for (char c : tag) {
    if (c == ' ' || c == '\t' || c == '*' || c == '?' || c == '\r' || c == '\0') return false;
  }
  return true;
}

// Whether a template or tail section can hold the line as it stands.
bool FitsSection(std::string_view line) {
  if (line.size() > kSetupLineLimit) return false;
  // The length 3 is needed: built from the literal alone, the view would end before the NUL and
  // the search would miss it.
  if (line.find_first_of(std::string_view("\x1a\n\0", 3)) != std::string_view::npos) return false;
  // A line whose first word is "#end" would close the section early, and the lines after it would
  // be read outside it.
  return !EqualsIgnoringCase(FirstWord(line), "#end");
}

// Gives one string per list of lines, used to group blocks with equal lines. Each line gets an end
// of its own, so that "a", "b" differs from "ab".
std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    joined += '\n';
  }
  return joined;
}

// A block's lines as vostel wrote them, CR LF parted.
std::vector<std::string_view> OutputLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    // Without a closing CR LF the rest is the last line, and the min below keeps the removal
    // within the bytes. "A\r\nB\r\n" gives two lines, with no empty third one; "\r\n" gives one
    // empty line. The lines are views into `bytes`.
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(std::min(bytes.size(), end + 2));
  }
  return lines;
}

// Why a name cannot be wished, or none.
std::optional<std::string> NameTrouble(std::string_view name) {
  if (name.empty()) return std::string("its MsgArea line has no name");
  // Empty and overlong names are told apart first, because NameFitsOrderLine refuses them too and
  // the reason below would be the wrong one for them.
  if (name.size() > kAreaNameMax) {
    return FormatToBuffer("its name \"%s\" has more than 9 characters, the most that vostel gives",
                          name);
  }
  // A name of 9 characters can still fail here: "ABCDEFGH9" would be followed by a name of 10
  // characters.
  if (!NameFitsOrderLine(name)) {
    return FormatToBuffer(
        "vostel cannot step on from its name \"%s\" (the next name would have more than 9 "
        "characters), and stops after the area that bears it",
        name);
  }
  return std::nullopt;
}

// Called only for fates other than kKept; the default takes the fates that have no case of their
// own.
const char* FateReason(AreaFate fate) {
  switch (fate) {
    case AreaFate::kPassthrough:
      return "FastEcho passes the area through (it has no message base), so vostel writes no block "
             "for it";
    case AreaFate::kUnsupportedStorage:
      return "the area's storage in FastEcho is neither Squish nor *.MSG, so vostel writes no "
             "block for it";
    default:
      return "the area is in no group that a setup file can name, so vostel writes no block for it";
  }
}

// The group list of the groups whose texts are `text`.
std::string GroupListOf(const std::vector<unsigned>& groups) {
  std::string list;
  for (unsigned g : groups) list += GroupChar(g);
  return list;
}

// One learned group: its blocks, level, template and tail.
struct Group {
  std::vector<std::size_t> commons;  // indexes into the common blocks
  // Empty means that no line of the group's blocks gave a level. The separate list of levels used
  // for expansion then holds "sysop", while no #access line is written.
  std::string access;                // "" when its blocks agree on none
  bool areatype_ok = true;           // no area of a type that %areatype% has no word for
  std::vector<std::string> template_lines, tail_lines;
};

// A block whose area both files hold.
struct Common {
  // Index into the source blocks; `record` below is the index into the FastEcho records. One
  // record has at most one Common, since second blocks for an area are listed and dropped.
  std::size_t block = 0;
  std::size_t record = 0;
  std::size_t kept = kNone;  // index among the areas vostel keeps
  // The first reason why the block may not come out as it stands. A block with one gets no wish or
  // no exception lines, yet it can still be found reproduced by the check, which then outweighs
  // the reason.
  std::optional<std::string> trouble;
  std::vector<std::string> source;  // its lines as template lines
  std::vector<std::string> exception_lines;
  bool reproduced = false;
};

// The form of a group's blocks that the fewest lines differ from, over all
// its blocks: among the most frequent forms, the one whose lines most blocks
// share (counted by the longest common run of lines in order), a line to add
// weighing more than one to delete.
template <typename Forms, typename Commons>
std::size_t ClosestForm(const Forms& forms, const Commons& commons) {
  struct Form {
    std::size_t count, first;
    std::vector<std::size_t> ids;
  };
  // Equal lines get equal numbers, so the comparisons below are of integers and not of strings.
  // The keys are views into the `source` lines of the commons, which must not change during the
  // call.
  std::unordered_map<std::string_view, std::size_t> line_ids;
  std::vector<Form> all;
  for (const auto& [text, seen] : forms) {
    Form form{seen.first, seen.second, {}};
    for (const std::string& line : commons[seen.second].source) {
      form.ids.push_back(line_ids.try_emplace(line, line_ids.size()).first->second);
    }
    all.push_back(std::move(form));
  }
  // The map gives the forms in no fixed order. Sorting by count and then by first block makes the
  // result the same on each run.
  std::sort(all.begin(), all.end(), [](const Form& a, const Form& b) {
    return a.count != b.count ? a.count > b.count : a.first < b.first;
  });
  constexpr std::size_t kCandidates = 8;
  std::size_t best = 0;
  std::size_t best_cost = static_cast<std::size_t>(-1);
  std::vector<std::size_t> row, previous;
  // Only the first 8 forms can win, which bounds the work, but the cost of each is still summed
  // over all forms, the rare ones included.
  for (std::size_t k = 0; k < all.size() && k < kCandidates; ++k) {
    const std::vector<std::size_t>& a = all[k].ids;
    std::size_t cost = 0;
    for (const Form& other : all) {
      const std::vector<std::size_t>& b = other.ids;
      previous.assign(b.size() + 1, 0);
      for (std::size_t i = 0; i < a.size(); ++i) {
        row.assign(b.size() + 1, 0);
        for (std::size_t j = 0; j < b.size(); ++j) {
          // The usual table for the longest common subsequence, kept as two rows. After the swap
          // `previous` holds the lengths for the first i + 1 lines of `a`, so its last cell ends
          // as the length for both whole forms, and stays 0 if `a` has no lines.
          row[j + 1] = a[i] == b[j] ? previous[j] + 1 : std::max(previous[j + 1], row[j]);
        }
        std::swap(row, previous);
      }
      // A line the block lacks is one deletion; a line the template lacks is
      // an addition, which also moves the lines after it: it costs more.
      std::size_t common = previous[b.size()];
      // With 5 lines in the candidate, 6 in the other form and 4 in common, a block costs 1 + 3 *
      // 2 = 7; if 2 blocks have that other form, it adds 14.
      cost += other.count * ((a.size() - common) + 3 * (b.size() - common));
    }
    // Strictly less, so on a tie the form that sorts first, with more blocks or an earlier one,
    // stays.
    if (cost < best_cost) {
      best_cost = cost;
      best = k;
    }
  }
  // An index into the commons, not into the forms: the caller takes the lines of that common
  // block. There must be at least one form.
  return all[best].first;
}

}  // namespace

// The names serve for messages and for the heading of the learned text; the contents come in as
// bytes, and no file is opened here.
LearnedSetup LearnSetup(std::string_view control_bytes, std::string_view control_name,
                        std::string_view fastecho_bytes, std::string_view fastecho_name) {
  if (control_bytes.empty()) FatalError("the control file is empty (%s)", control_name);
  // Checked before the blocks are read, so that a binary file is reported as such and not as a
  // text without MsgArea blocks.
  if (control_bytes.find('\0') != std::string_view::npos) {
    FatalError("the control file is not a text file: it holds NUL bytes (%s)", control_name);
  }
  ControlFile file{std::string(control_bytes)};
  SourceText source = ReadSourceBlocks(file);
  if (source.blocks.empty()) {
    FatalError("the control file holds no MsgArea block (%s)", control_name);
  }
  return LearnFromBlocks(source, control_name, fastecho_bytes, fastecho_name);
}

// The order of the steps matters: matching decides which groups take part, these decide which
// areas are kept, levels must be known before lines become template lines, and the templates and
// tails before the exceptions. The order plan comes before the exceptions, so that a block whose
// wish was given up adds none.
LearnedSetup LearnFromBlocks(const SourceText& source, std::string_view control_name,
                             std::string_view fastecho_bytes, std::string_view fastecho_name) {
  AreaList records = ReadEveryRecord(fastecho_bytes);
  // Which groups the setup will name is not known until the blocks are matched, so during matching
  // the fate of an area is asked as if all groups were named.
  const GroupMask every_group = ~GroupMask{0};

  // Blocks matched to areas: by tag, by tag in any letter case, by path, and
  // a block with neither by a description that one area alone has. Of areas
  // that share a tag or path, the first not yet matched.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_tag;
  std::unordered_map<std::string, std::vector<std::size_t>> by_upper_tag, by_path;
  std::unordered_map<std::string_view, std::size_t> by_desc;
  for (std::size_t r = 0; r < records.size(); ++r) {
    by_tag[records[r].tag].push_back(r);
    by_upper_tag[Upper(records[r].tag)].push_back(r);
    if (!records[r].path.empty()) by_path[PathKey(records[r].path)].push_back(r);
    auto [it, added] = by_desc.try_emplace(records[r].desc, r);
    // A description that a second record shares is turned into kNone, so that looking it up finds
    // no area instead of picking one of several.
    if (!added) it->second = kNone;
  }
  // Kept with the line number so that reasons found in different steps can be sorted into the
  // order of the control file at the end.
  std::vector<std::pair<std::uint64_t, std::string>> listed;  // line number, text
  std::vector<std::size_t> block_of_record(records.size(), kNone);
  std::vector<Common> commons;
  // Of several candidates, the first not yet matched that vostel can write,
  // else the first not yet matched.
  auto first_free = [&](const std::vector<std::size_t>& candidates) {
    std::size_t free = kNone;
    for (std::size_t r : candidates) {
      if (block_of_record[r] != kNone) continue;
      if (FateOf(records[r], every_group) == AreaFate::kKept) return r;
      if (free == kNone) free = r;
    }
    // When all candidates are taken, the first one is returned all the same. The block is then
    // reported as a second block for that area and not as one without an area.
    return free != kNone ? free : candidates.front();
  };
  // First the keys as they stand, block by block; then, for a Tag that
  // matched nothing, the area whose tag it extends at a dot (FIDO.SYSOP for
  // FIDO.SYSOP.RO) if no block has that area yet.
  std::vector<std::size_t> record_of_block(source.blocks.size(), kNone);
  std::vector<std::size_t> first_block(records.size(), kNone);
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    std::size_t record = kNone;
    if (block.tag) {
      std::string_view tag = TrimEnd(*block.tag);
      if (auto it = by_tag.find(tag); it != by_tag.end()) {
        record = first_free(it->second);
      } else if (auto up = by_upper_tag.find(Upper(tag)); up != by_upper_tag.end()) {
        record = first_free(up->second);
      }
    }
    // Reached by blocks without a tag and by those whose tag matched nothing, so an area that was
    // given another tag is still found by its path.
    if (record == kNone && block.path && !TrimEnd(*block.path).empty()) {
      if (auto it = by_path.find(PathKey(*block.path)); it != by_path.end()) {
        record = first_free(it->second);
      }
    }
    // The description is tried only for a block without a tag: a tag that matched nothing counts
    // as evidence that the block is of another area.
    if (record == kNone && !block.tag && block.desc && !TrimEnd(*block.desc).empty()) {
      if (auto it = by_desc.find(TrimEnd(*block.desc)); it != by_desc.end()) record = it->second;
    }
    record_of_block[b] = record;
    if (record != kNone && first_block[record] == kNone) {
      first_block[record] = b;
      // For now this only marks the area as taken, which first_free reads for the blocks that
      // follow.
      block_of_record[record] = b;
    }
  }
  // A second pass, so that a block which names an area outright has it before a longer tag can
  // claim it.
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    if (record_of_block[b] != kNone || !block.tag) continue;
    std::string_view tag = TrimEnd(*block.tag);
    // Cuts at the last dot first, so the longest beginning wins: FIDO.SYSOP.RO tries FIDO.SYSOP
    // and then FIDO. The test for dot > 0 rules out an empty beginning and keeps dot - 1 from
    // wrapping around.
    for (std::size_t dot = tag.rfind('.'); dot != std::string_view::npos && dot > 0;
         dot = tag.rfind('.', dot - 1)) {
      auto it = by_tag.find(tag.substr(0, dot));
      if (it == by_tag.end()) continue;
      for (std::size_t r : it->second) {
        if (first_block[r] != kNone) continue;
        first_block[r] = b;
        block_of_record[r] = b;
        record_of_block[b] = r;
        break;
      }
      if (record_of_block[b] != kNone) break;
    }
  }
  // Block indexes become indexes of the common blocks.
  std::fill(block_of_record.begin(), block_of_record.end(), kNone);
  for (std::size_t b = 0; b < source.blocks.size(); ++b) {
    const SourceBlock& block = source.blocks[b];
    std::size_t record = record_of_block[b];
    std::string what = block.tag ? std::string(TrimEnd(*block.tag)) : std::string("without a tag");
    if (record == kNone) {
      bool keyed = block.tag || (block.path && !TrimEnd(*block.path).empty());
      listed.emplace_back(
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): %s; keep the block in a hand-kept file that "
                         "the main control file includes beside this one",
                         block.line_number, block.name, what,
                         keyed ? "no area of the FastEcho file has its tag or path"
                               : "it has no Tag or Path line, nor the description of one area "
                                 "of the FastEcho file, to find its area by"));
      continue;
    }
    // The record has an earlier block, or one that was matched in the first pass; only the block
    // noted in first_block becomes a common block.
    if (first_block[record] != b) {
      listed.emplace_back(
          block.line_number,
          FormatToBuffer("line %u: block %s (%s): a second block for the area of line %u; vostel "
                         "writes one block per area",
                         block.line_number, block.name, records[record].tag,
                         source.blocks[first_block[record]].line_number));
      continue;
    }
    block_of_record[record] = commons.size();
    Common common;
    common.block = b;
    common.record = record;
    AreaFate fate = FateOf(records[record], every_group);
    if (fate != AreaFate::kKept) common.trouble = FateReason(fate);
    commons.push_back(std::move(common));
  }
  if (commons.empty()) {
    FatalError("no block of the control file is an area of the FastEcho file (%s)", control_name);
  }

  // The groups of the areas that vostel is to write, and the areas it keeps.
  GroupMask included = 0;
  // At this point a trouble can only be the fate of the area, so these are the groups with at
  // least one block that vostel can write.
  for (const Common& c : commons) {
    if (!c.trouble) included |= GroupMask{1} << records[c.record].group;
  }
  std::vector<std::size_t> kept_of(records.size(), kNone);
  std::vector<std::string_view> kept_tags;
  // Goes over all records, not only the matched ones: an area without a block in the control file
  // is kept too if its group is included. The positions in kept_tags are the area indexes that the
  // wishes use.
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (FateOf(records[r], included) != AreaFate::kKept) continue;
    kept_of[r] = kept_tags.size();
    kept_tags.push_back(records[r].tag);
  }
  std::array<Group, kGroupCount> groups;
  for (std::size_t r = 0; r < records.size(); ++r) {
    // One such area spoils the token for its whole group, even if it has no block, since the
    // group's template serves all its areas.
    if (kept_of[r] != kNone && records[r].type > AT_MATRIX_LAST) {
      groups[records[r].group].areatype_ok = false;
    }
  }
  for (std::size_t c = 0; c < commons.size(); ++c) {
    commons[c].kept = kept_of[commons[c].record];
    if (commons[c].kept != kNone) groups[records[commons[c].record].group].commons.push_back(c);
  }

  // Levels: the ACS word that most of a group's blocks have.
  std::array<std::string, kGroupCount> access;
  // Two lists on purpose: this one has a word for each group, for the expansion, while the access
  // in Group stays empty when no line voted.
  for (std::string& level : access) level = "sysop";
  for (unsigned g = 0; g < kGroupCount; ++g) {
    std::unordered_map<std::string_view, std::size_t> votes;
    std::string_view best;
    std::size_t best_votes = 0;
    for (std::size_t c : groups[g].commons) {
      for (std::string_view line : source.blocks[commons[c].block].lines) {
        std::optional<std::string_view> word = AcsWord(line);
        // A word longer than a level may be does not vote, as it could not be written on an
        // #access line.
        if (!word || word->size() > kAccessLevelMax) continue;
        std::size_t n = ++votes[*word];
        // Strictly more, so on a tie the word that reached the count first stays. With the words
        // a, b, b, a the level is b.
        if (n > best_votes) {
          best_votes = n;
          best = *word;
        }
      }
    }
    if (best_votes == 0) continue;
    groups[g].access = std::string(best);
    access[g] = groups[g].access;
  }

  // Each block's lines as template lines, and per group the template and
  // tail that most of its blocks have.
  for (unsigned g = 0; g < kGroupCount; ++g) {
    Group& group = groups[g];
    if (group.commons.empty()) continue;
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> forms;  // count, first
    for (std::size_t c : group.commons) {
      Common& common = commons[c];
      const SourceBlock& block = source.blocks[common.block];
      AreaValues values = ValuesOf(records[common.record], block.name, group.access);
      if (!group.areatype_ok) values.areatype.clear();
      for (std::string_view line : block.lines)
        common.source.push_back(TemplateLineFor(line, values));
      // Blocks with the same template lines share one entry: how many there are, and the index of
      // the first of them. The count starts at 0 and is raised below for the new entry as well.
      auto [it, added] = forms.try_emplace(Joined(common.source), 0, c);
      ++it->second.first;
    }
    std::size_t mode = ClosestForm(forms, commons);
    const std::vector<std::string>& lines = commons[mode].source;
    // The tail: from the last End line on, when at least half the blocks
    // end so; fewer lines when fewer do.
    std::size_t from = lines.size();
    // Searches from the end, so of several End lines the last counts. Without one `from` stays at
    // the end and the tail is empty.
    for (std::size_t i = lines.size(); i-- > 0;) {
      if (EqualsIgnoringCase(FirstWord(lines[i]), "End")) {
        from = i;
        break;
      }
    }
    std::size_t tail = lines.size() - from;
    // Each step gives the first line of the tail back to the template. If 1 of 4 blocks ends in
    // the same 3 lines but 2 of 4 in the last 2, the tail is those 2. The chosen block always
    // shares its own tail, so a group of one or two blocks keeps all of it.
    for (; tail > 0; --tail) {
      std::size_t sharing = 0;
      for (std::size_t c : group.commons) {
        const std::vector<std::string>& other = commons[c].source;
        // The size is tested first because a shorter block has no such position to start the
        // comparison from.
        sharing += other.size() >= tail &&
                   std::equal(lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end(),
                              other.end() - static_cast<std::ptrdiff_t>(tail));
      }
      if (sharing * 2 >= group.commons.size()) break;
    }
    // Lines a section cannot hold are left to the exceptions; a text that
    // passes the slot's bytes loses its last lines.
    auto section = [](auto begin, auto end) {
      std::vector<std::string> kept;
      std::size_t bytes = 0;
      for (auto it = begin; it != end; ++it) {
        // The one byte more is for the line's end, counted here as it is in the sum below.
        if (!FitsSection(*it) || bytes + it->size() + 1 > kSlotCapacity) continue;
        bytes += it->size() + 1;
        kept.push_back(*it);
      }
      return kept;
    };
    group.template_lines = section(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(tail));
    group.tail_lines = section(lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end());
  }

  // The order: the blocks in the control file's order under their names.
  std::vector<bool> shared_tag(kept_tags.size(), false);
  {
    std::unordered_map<std::string_view, std::size_t> first;
    for (std::size_t k = 0; k < kept_tags.size(); ++k) {
      auto [it, added] = first.try_emplace(kept_tags[k], k);
      // Marks both areas, the earlier one as well, since a line with this tag as its mask would
      // place the two together.
      if (!added) shared_tag[k] = shared_tag[it->second] = true;
    }
  }
  std::vector<OrderWish> wishes;
  std::vector<std::size_t> wish_common;
  std::unordered_map<std::string, std::size_t> names;  // upper case -> common
  for (std::size_t c = 0; c < commons.size(); ++c) {
    Common& common = commons[c];
    // These are the areas vostel does not write; their trouble was set from their fate when they
    // were matched.
    if (common.kept == kNone) continue;
    const SourceBlock& block = source.blocks[common.block];
    // The tests from here to the wish keep what PlanOrderList asks of its input: names and tags
    // that fit, and names that differ ignoring case. Each area comes once because a record has one
    // common block.
    if (!common.trouble) common.trouble = NameTrouble(block.name);
    if (!common.trouble && !TagFitsOrderLine(records[common.record].tag)) {
      common.trouble = FormatToBuffer("its tag \"%s\" cannot stand as an order line's mask",
                                      records[common.record].tag);
    }
    if (!common.trouble && shared_tag[common.kept]) {
      common.trouble = FormatToBuffer(
          "another area of the FastEcho file has its tag \"%s\", and an order line places both "
          "together",
          records[common.record].tag);
    }
    if (common.trouble) continue;
    // The first block in the control file keeps a name that several have, letter case aside; the
    // later ones get no wish.
    auto [it, added] = names.try_emplace(Upper(block.name), c);
    if (!added) {
      common.trouble = FormatToBuffer(
          "its name \"%s\" is that of the block of line %u, and vostel gives a name once",
          block.name, source.blocks[commons[it->second].block].line_number);
      continue;
    }
    // The two lists grow together, so that wish w belongs to the common block wish_common[w].
    // Anything that skips one must skip the other.
    wishes.push_back(OrderWish{common.kept, std::string(block.name)});
    wish_common.push_back(c);
  }
  OrderPlan plan = PlanOrderList(kept_tags, wishes);
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    Common& common = commons[wish_common[w]];
    if (plan.fates[w] == WishFate::kNoRoom) {
      common.trouble = "its line does not fit in the order list's 2048 bytes";
    } else if (plan.fates[w] == WishFate::kTangled) {
      common.trouble = "another area has its tag, so that no order line places it alone";
    }
  }

  // Each area's differences from its group's template and tail.
  std::vector<std::string> exception_lines;
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    Common& common = commons[wish_common[w]];
    if (common.trouble) continue;
    const AreaRec& area = records[common.record];
    const Group& group = groups[area.group];
    const SourceBlock& block = source.blocks[common.block];
    // Expands with the block's own name, which its area receives only if its wish was kept; hence
    // the test for trouble above.
    ExpandContext context{area, access, block.name};
    LearnedException learned =
        LearnException(group.template_lines, group.tail_lines, block.lines, context);
    if (learned.failure) {
      common.trouble = *learned.failure;
      continue;
    }
    if (learned.entries.empty()) continue;
    if (!FitsExceptionMask(area.tag)) {
      common.trouble = FormatToBuffer(
          "its lines differ from its group's, and its tag \"%s\" "
          "cannot stand as an exception line's mask",
          area.tag);
      continue;
    }
    std::optional<std::vector<std::string>> lines = ExceptionLines(area.tag, learned.entries);
    if (!lines) {
      common.trouble =
          "its lines differ from its group's by more than an exception block holds "
          "(4096 bytes, lines of 1023 characters)";
      continue;
    }
    // Added only when the whole block could be expressed, so a failed one leaves no partial
    // exception behind.
    exception_lines.insert(exception_lines.end(), lines->begin(), lines->end());
  }

  // The setup file without the list of what it does not reproduce.
  std::vector<unsigned> used_groups;
  for (unsigned g = 0; g < kGroupCount; ++g) {
    if (!groups[g].commons.empty()) used_groups.push_back(g);
  }
  // Possible even with common blocks, when none of their areas is one that vostel writes.
  if (used_groups.empty()) {
    FatalError("no block of the control file is an area that vostel writes (%s)", control_name);
  }
  unsigned main_group = used_groups.front();
  for (unsigned g : used_groups) {
    // Strictly more, so of groups with equally many blocks the first one gives the default texts.
    if (groups[g].commons.size() > groups[main_group].commons.size()) main_group = g;
  }
  SetupText body;
  body.Blank();
  body.Comment("The groups whose areas the control file holds.");
  body.Line("#groups " + GroupListOf(used_groups));
  // A list and not a map, so that levels are written in the order of the first group that has
  // them; groups with the same level share one #access line.
  std::vector<std::pair<std::string, std::vector<unsigned>>> levels;
  for (unsigned g : used_groups) {
    if (groups[g].access.empty()) continue;
    auto it = std::find_if(levels.begin(), levels.end(),
                           [&](const auto& level) { return level.first == groups[g].access; });
    if (it == levels.end()) {
      levels.push_back({groups[g].access, {g}});
    } else {
      it->second.push_back(g);
    }
  }
  if (!levels.empty()) {
    body.Blank();
    body.Comment("Access levels for %access%: the ACS that most blocks of each group have.");
    for (const auto& [level, list] : levels)
      body.Line("#access " + GroupListOf(list) + " " + level);
  }
  // Sections: the main group's texts are the defaults; other groups get a
  // section only where theirs differ, groups with the same text one.
  auto sections = [&](const char* header, auto texts_of) {
    const std::vector<std::string>& main_text = texts_of(groups[main_group]);
    body.Line(header);
    for (const std::string& line : main_text) body.Line(line);
    body.Line("#end");
    // Holds pointers to the groups' own lines, so `texts_of` must return a reference. A copy would
    // be gone before the sections are written.
    std::vector<std::pair<const std::vector<std::string>*, std::vector<unsigned>>> others;
    for (unsigned g : used_groups) {
      const std::vector<std::string>& text = texts_of(groups[g]);
      if (text == main_text) continue;
      auto it = std::find_if(others.begin(), others.end(),
                             [&](const auto& other) { return *other.first == text; });
      if (it == others.end()) {
        others.push_back({&text, {g}});
      } else {
        it->second.push_back(g);
      }
    }
    for (const auto& [text, list] : others) {
      body.Line(std::string(header) + " " + GroupListOf(list));
      for (const std::string& line : *text) body.Line(line);
      body.Line("#end");
    }
  };
  body.Blank();
  body.Comment(
      "Templates: the lines that most blocks of each group begin with, the area's "
      "values as tokens where they stand.");
  // The return type has to be spelled out: without it the lambda would return a copy of the lines.
  sections("#template",
           [](const Group& g) -> const std::vector<std::string>& { return g.template_lines; });
  body.Blank();
  body.Comment("Tails: the last lines that most blocks of each group end with.");
  sections("#tail", [](const Group& g) -> const std::vector<std::string>& { return g.tail_lines; });
  body.Blank();
  body.Comment(
      "Order and names, as the control file has them: a line places the areas its mask "
      "matches best, in the FastEcho file's order, and names the first of them.");
  body.Line("#order");
  for (const std::string& line : plan.lines) body.Line(line);
  body.Line("#end");
  body.Blank();
  body.Comment(
      "Exceptions: the lines of each area's block that differ from its group's "
      "template and tail.");
  body.Line("#exceptions");
  for (const std::string& line : exception_lines) body.Line(line);
  body.Line("#end");

  // The check: vostel's own code on the learned setup, in memory.
  LearnedSetup learned;
  std::optional<SetupRunResult> run;
  try {
    // Only the body is run, since the heading that goes before it reports the outcome of this very
    // run.
    run = RunSetupInMemory(WithCrLf(body.text()), fastecho_bytes);
  } catch (const Fatal& error) {
    learned.notes.push_back("vostel stops on the learned setup: " + error.message());
  }
  std::vector<std::string> extras;
  if (run) {
    for (const RunBlock& written : run->blocks) {
      std::size_t c = block_of_record[written.record];
      // An area of an included group that the control file lacks. It has no line number there, so
      // it is collected apart and listed last.
      if (c == kNone) {
        const AreaRec& area = records[written.record];
        extras.push_back(FormatToBuffer(
            "area %s (group %c): the control file has no block for it; vostel writes it with its "
            "group's learned template, named %s",
            area.tag, GroupChar(area.group), written.name));
        continue;
      }
      Common& common = commons[c];
      const SourceBlock& block = source.blocks[common.block];
      // Made a view before it is cut: substr on the string itself would return a temporary, and
      // the lines would point into freed memory.
      std::vector<std::string_view> lines = OutputLines(
          std::string_view(run->output).substr(written.begin, written.end - written.begin));
      bool same = lines.size() == block.lines.size();
      for (std::size_t i = 0; same && i < lines.size(); ++i) same = lines[i] == block.lines[i];
      // Tested before the trouble, because a block whose wish was given up may still come out
      // right, for instance when it follows the rest and happens to receive its name there.
      if (same) {
        common.reproduced = true;
        continue;
      }
      if (common.trouble) continue;
      // A wrong name is reported as such, before the lines are compared, since it is the cause of
      // the difference in the lines that carry it.
      if (written.name != block.name) {
        common.trouble = FormatToBuffer("vostel names it %s", written.name);
        continue;
      }
      std::size_t i = 0;
      while (i < lines.size() && i < block.lines.size() && lines[i] == block.lines[i]) ++i;
      // Stops at the first difference, counted from 1 within the block. If one side ends before
      // any difference is met, only the number of lines differs and that is reported.
      if (i < lines.size() && i < block.lines.size()) {
        common.trouble =
            FormatToBuffer("vostel writes its line %u as \"%s\", where the control file has \"%s\"",
                           i + 1, lines[i], block.lines[i]);
      } else {
        common.trouble = FormatToBuffer("vostel writes %u lines for it, the control file has %u",
                                        lines.size(), block.lines.size());
      }
    }
  }
  for (Common& common : commons) {
    ++learned.common;
    if (common.reproduced) {
      ++learned.reproduced;
      // A reproduced block is not listed, whatever trouble an earlier step noted for it.
      continue;
    }
    const SourceBlock& block = source.blocks[common.block];
    listed.emplace_back(block.line_number,
                        FormatToBuffer("line %u: block %s (%s): not reproduced: %s",
                                       block.line_number, block.name, records[common.record].tag,
                                       common.trouble.value_or("vostel writes no block for it")));
  }
  for (const OutsideText& text : source.outside) {
    std::string where = text.first == text.last
                            ? FormatToBuffer("line %u", text.first)
                            : FormatToBuffer("lines %u-%u", text.first, text.last);
    listed.emplace_back(text.first,
                        FormatToBuffer("%s: text outside the blocks, which vostel does not write: "
                                       "\"%s\"%s",
                                       where, text.text, text.first == text.last ? "" : " ..."));
  }
  // Stable, so that entries for the same line stay in the order in which they were found.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& item : listed) learned.listed.push_back(std::move(item.second));
  for (std::string& extra : extras) learned.listed.push_back(std::move(extra));
  if (source.lf_ends) {
    learned.notes.push_back(
        "the control file's lines end in LF alone, vostel's in CR LF: the "
        "blocks are compared line by line");
  }
  // Counts only common blocks. Blocks without an area, second blocks, outside text and extra areas
  // are listed too but are not part of this number.
  std::size_t missed = learned.common - learned.reproduced;
  learned.summary =
      FormatToBuffer("reproduces %u of %u blocks %s", learned.reproduced, learned.common,
                     source.lf_ends ? "line by line" : "byte for byte");
  if (missed != 0) learned.summary += FormatToBuffer("; %u listed above", missed);

  SetupText text;
  text.Comment("vostel setup learned by vostel-init from " + std::string(control_name) + " and " +
               std::string(fastecho_name) + ".");
  text.Comment("Every line of this file ends with CR LF; keep it so when you edit it.");
  text.Comment("vostel -c<this file> " + std::string(fastecho_name) +
               " msgarea.ctl writes the blocks again.");
  if (!learned.listed.empty() || !learned.notes.empty()) {
    text.Blank();
    text.Comment("What this setup does not reproduce, and why:");
    for (const std::string& item : learned.listed) text.Comment(item);
    for (const std::string& note : learned.notes) text.Comment(note);
  }
  text.Comment(learned.summary + ".");
  // The heading is put in front only now, because its list of what is not reproduced was not known
  // until the body had been run and compared.
  learned.text = text.text() + body.text();
  return learned;
}

}  // namespace vostel
