/*
 * Writes a complete setup from the area records in two stages. A survey first sorts out the areas
 * that can be converted and finds the prevailing kind and level of each group. The writers then
 * append their sections to one SetupText, in the order the calls stand in. Access lines and
 * templates carry what prevails in a group, and exceptions correct single areas that differ. The
 * survey keeps indexes into the records, so the writers need the same list, unchanged.
 */
#include "learn/starter_setup.h"

#include <array>
#include <optional>
#include <vector>

#include "base/group_id.h"
#include "fastecho/area_reader.h"
#include "learn/order_plan.h"
#include "learn/setup_text.h"

namespace vostel {
namespace {

// The kinds of template: how Maximus is to see the areas.
enum class Kind { kEcho, kNet, kLocal };
// Indexed by the value of Kind, like kKindNames, the counts in SurveyAreas and by_kind in
// WriteTemplatesAndTail. A kind added or moved has to be changed in all of them.
constexpr std::array<const char*, 3> kStyles = {"Pub Echo", "Pvt Net", "Pub Loc"};
constexpr std::array<const char*, 3> kKindNames = {"echomail", "netmail", "local"};

Kind KindOf(const AreaRec& area) {
  if (area.type == AT_ECHOMAIL) return Kind::kEcho;
  if (area.type == AT_NETMAIL) return Kind::kNet;
  return Kind::kLocal;  // local, bad mail, dupes and types Maximus has no word for
}

// The tosser's own areas, for the sysop alone.
bool ForSysop(const AreaRec& area) { return area.type == 3 || area.type == 4; }

constexpr const char* kNormal = "Normal";
constexpr const char* kSysop = "Sysop";

// The name prefix of a group: its letter; a digit group "G" with the digit
// and "-", so that the numbers behind it stay apart from it.
std::string NamePrefix(unsigned group) {
  // The first area of group A becomes "A1", the third of the group with the digit 2 becomes
  // "G2-3".
  char c = GroupChar(group);
  if (c >= 'A' && c <= 'Z') return std::string(1, c);
  return std::string("G") + c + "-";
}

// The null entry holds the place of the one line that depends on the kind; Template puts StyleLine
// there. WriteExceptions replaces the ACS and Style lines by how they begin, so their indent and
// keywords must stay the same in both places.
const char* kTemplateLines[] = {
    "MsgArea %areanum%",
    "    ACS     %access%",
    "    Desc    %desc%",
    nullptr,  // the Style line
    "    Path    %path%",
    "    Tag     %tag%",
    "    Renum Max  %renmax%",
    "    Renum Days %rendays%",
};

std::string StyleLine(Kind kind) {
  return std::string("    Style   %storage% ") + kStyles[static_cast<int>(kind)];
}

void Template(SetupText& text, const std::string& header, Kind kind) {
  text.Line(header);
  for (const char* line : kTemplateLines) text.Line(line ? std::string(line) : StyleLine(kind));
  text.Line("#end");
}

// Whether a tag can stand as an exception line's mask that matches it alone.
bool PlainMask(std::string_view tag) {
  // A ";" in front would turn the exception line into a comment.
  if (tag.empty() || tag.front() == ';') return false;
  for (char c : tag) {
    // A blank would end the mask too early, and "*" or "?" would let it match other tags as well.
    if (c == ' ' || c == '\t' || c == '*' || c == '?' || c == '\r') return false;
  }
  return true;
}

// What the starter setup is written from: the areas vostel can convert, the
// groups that hold them, and each group's kind and level (those of most of
// its areas).
struct Survey {
  // Indexes into the records, in file order. WriteOrder counts positions in this list, which
  // differ from record indexes as soon as one area is left out.
  std::vector<std::size_t> kept;
  std::vector<unsigned> groups_seen;  // in the order they first come
  std::vector<unsigned> groups;       // in the order of their characters
  // This array and the next are filled only for the groups listed in `groups`; the other entries
  // keep their initial value and say nothing about an area.
  std::array<Kind, kGroupCount> group_kind{};
  std::array<bool, kGroupCount> group_sysop{};
  AreaNames passed, unsupported, no_group, cut, no_path;
};

Survey SurveyAreas(const AreaList& records) {
  Survey s;
  // With every group allowed, kGroupNotIncluded is left for areas whose group no setup can name,
  // which is what the notice about them says.
  GroupMask all = ~GroupMask{0};
  std::array<std::array<std::size_t, 3>, kGroupCount> kinds{};
  std::array<std::size_t, kGroupCount> sysop{}, areas_in{};
  for (std::size_t i = 0; i < records.size(); ++i) {
    const AreaRec& area = records[i];
    AreaFate fate = FateOf(area, all);
    if (fate == AreaFate::kPassthrough) s.passed.Add(area.tag);
    if (fate == AreaFate::kUnsupportedStorage) s.unsupported.Add(area.tag);
    if (fate == AreaFate::kGroupNotIncluded) s.no_group.Add(area.tag);
    // Only kept areas go further, because area.group is used below as an index into arrays of
    // kGroupCount entries.
    if (fate != AreaFate::kKept) continue;
    s.kept.push_back(i);
    // The count before the increment is 0 just once per group, so a group is listed at its first
    // kept area.
    if (areas_in[area.group]++ == 0) s.groups_seen.push_back(area.group);
    ++kinds[area.group][static_cast<int>(KindOf(area))];
    if (ForSysop(area)) ++sysop[area.group];
    // The area stays kept: this list only feeds a notice. An area can be named here and among
    // those without a path.
    if (area.desc.find_first_of(";%") != std::string_view::npos ||
        area.tag.find_first_of(";%") != std::string_view::npos ||
        area.path.find_first_of(";%") != std::string_view::npos) {
      s.cut.Add(area.tag);
    }
    if (area.path.empty()) s.no_path.Add(area.tag);
  }
  for (unsigned g = 0; g < kGroupCount; ++g) {
    if (areas_in[g] == 0) continue;
    s.groups.push_back(g);
    int best = 0;
    for (int k = 1; k < 3; ++k) {
      // Only a larger count takes over, so a tie goes to the kind that comes first in Kind: two
      // echomail and two netmail areas make an echomail group.
      if (kinds[g][k] > kinds[g][best]) best = k;
    }
    s.group_kind[g] = static_cast<Kind>(best);
    // More than half must be sysop areas: one of two leaves the group at Normal, two of three (4 >
    // 3) make it Sysop.
    s.group_sysop[g] = sysop[g] * 2 > areas_in[g];
  }
  return s;
}

void WriteNotices(SetupText& text, const Survey& s) {
  // Names writes nothing for an empty list, so this test keeps a stray blank line out when there
  // is nothing to report.
  if (!s.passed.empty() || !s.unsupported.empty() || !s.no_group.empty()) {
    text.Blank();
    text.Names(
        "FastEcho passes these areas through: they have no message base, and vostel "
        "leaves them out:",
        s.passed);
    text.Names("These areas have a storage that Maximus does not read: vostel leaves them out:",
               s.unsupported);
    text.Names("These areas are in no group that a setup file can name: vostel leaves them out:",
               s.no_group);
  }
  if (!s.cut.empty() || !s.no_path.empty()) {
    text.Blank();
    text.Names(
        "Maximus cuts a line of a block at its first \";\" or \"%\": the description, tag "
        "or path of these areas holds one, and Maximus will read it shortened (change it "
        "in FastEcho, or give the area an exception below):",
        s.cut);
    text.Names(
        "These areas have no path in FastEcho: their Path lines are empty, and Maximus "
        "keeps their messages in the BBS's current directory:",
        s.no_path);
  }
  if (s.kept.empty()) {
    text.Blank();
    text.Comment("The FastEcho file holds no area that vostel converts.");
  }
}

void WriteGroupsAndLevels(SetupText& text, const Survey& s) {
  text.Blank();
  text.Comment(
      "The groups whose areas are converted, one character each (A to Z, 1 to 6). "
      "Take a group's character out to leave its areas out.");
  if (!s.groups.empty()) text.Line("#groups " + GroupList(s.groups));

  text.Blank();
  text.Comment(
      "The access level (ACS) that %access% writes for the areas of each group: "
      "Normal, Maximus's class for ordinary callers, and Sysop for the groups of the "
      "tosser's bad-mail and dupe areas. A later line overrides an earlier one.");
  std::vector<unsigned> normal_groups, sysop_groups;
  // Each group lands in exactly one of the two lists, so neither access line overrides the other.
  for (unsigned g : s.groups) (s.group_sysop[g] ? sysop_groups : normal_groups).push_back(g);
  if (!normal_groups.empty()) text.Line("#access " + GroupList(normal_groups) + " " + kNormal);
  if (!sysop_groups.empty()) text.Line("#access " + GroupList(sysop_groups) + " " + kSysop);
}

// The default template is that of echomail groups; netmail and local groups
// have their own, which differ in the Style line only.
void WriteTemplatesAndTail(SetupText& text, const Survey& s) {
  std::array<std::vector<unsigned>, 3> by_kind;
  for (unsigned g : s.groups) by_kind[static_cast<int>(s.group_kind[g])].push_back(g);
  text.Blank();
  text.Comment(
      "Templates: the lines of each area's block, %tag%, %desc%, %path%, %storage%, "
      "%access%, %areanum% (its Maximus name), %renmax% and %rendays% replaced by the "
      "area's values. The Style line says how Maximus sees the area: Echo for echomail, "
      "Net for netmail, Loc for local areas (the tosser's bad-mail and dupe areas too).");
  text.Comment("The default template, for echomail groups" +
               (by_kind[0].empty() ? std::string() : " (" + GroupList(by_kind[0]) + ")") + ":");
  // Written even when no group is mostly echomail, since it is the template for groups that have
  // none of their own. The netmail and local ones appear only when some group needs them.
  Template(text, "#template", Kind::kEcho);
  for (Kind kind : {Kind::kNet, Kind::kLocal}) {
    const std::vector<unsigned>& list = by_kind[static_cast<int>(kind)];
    if (list.empty()) continue;
    text.Blank();
    text.Comment(std::string("The template of ") + kKindNames[static_cast<int>(kind)] +
                 " groups: " + (kind == Kind::kNet ? "private messages, " : "") + "not echoed.");
    Template(text, "#template " + GroupList(list), kind);
  }
  text.Blank();
  text.Comment("The tail closes every block; the empty line parts it from the next.");
  text.Line("#tail");
  text.Line("End MsgArea");
  text.Line("");
  text.Line("#end");
}

// Names: a prefix per group, numbered in the FastEcho file's order.
void WriteOrder(SetupText& text, const Survey& s, const AreaList& records) {
  std::vector<std::string_view> tags;
  tags.reserve(s.kept.size());
  for (std::size_t i : s.kept) tags.push_back(records[i].tag);
  std::vector<OrderWish> wishes;
  wishes.reserve(s.kept.size());
  // Wishes are made group by group, and the numbers start again at 1 in each. Kept areas of groups
  // B, A, B give B1 for position 0, B2 for position 2 and then A1 for position 1.
  for (unsigned g : s.groups_seen) {
    std::size_t number = 0;
    for (std::size_t k = 0; k < s.kept.size(); ++k) {
      if (records[s.kept[k]].group != g) continue;
      wishes.push_back(OrderWish{k, NamePrefix(g) + std::to_string(++number)});
    }
  }
  OrderPlan plan = PlanOrderList(tags, wishes);
  bool grouped = true;
  // All or nothing: a single wish that the plan could not keep gives up the names by group for
  // every area, and one "*" line takes the place of the plan's lines.
  for (WishFate fate : plan.fates) grouped = grouped && fate == WishFate::kKept;
  text.Blank();
  text.Comment(
      "Order and names. Each line holds a tag mask (* is any run of characters, ? one) "
      "and maybe a Maximus name (at most 9 characters, no dot) for the first area it "
      "places; the areas after it take the next names (F1, F2 ... F10). An area goes to "
      "the line whose mask matches most of its characters; \"*\" takes the rest.");
  if (grouped) {
    text.Comment("Here the areas of each group stand together, named with the group's letter.");
  } else {
    text.Comment(
        "The areas stand in the FastEcho file's order, named 1, 2, 3 ...: lines that "
        "name them by group would not fit the order list's 2048 bytes.");
  }
  text.Line("#order");
  if (grouped) {
    for (const std::string& line : plan.lines) text.Line(line);
  } else {
    text.Line("*");
  }
  text.Line("#end");
}

// Areas of another kind or level than most of their group's.
void WriteExceptions(SetupText& text, const Survey& s, const AreaList& records) {
  std::vector<std::string> exceptions;
  for (std::size_t i : s.kept) {
    const AreaRec& area = records[i];
    Kind kind = KindOf(area);
    bool style_differs = kind != s.group_kind[area.group];
    bool level_differs = ForSysop(area) != s.group_sysop[area.group];
    // An area whose tag cannot serve as a mask for itself alone gets no exception and is converted
    // with its group's template and level.
    if ((!style_differs && !level_differs) || !PlainMask(area.tag)) continue;
    std::string line(area.tag);
    // The key is the beginning of the template's line, indent included. A netmail area NET in an
    // echomail group gives "NET $[    Style|    Style   %storage% Pvt Net]". Neither this text nor
    // the ACS one holds "]" or a further "|", so square brackets serve without WrittenEntry.
    if (style_differs) line += " $[    Style|" + StyleLine(kind) + "]";
    // Tested apart from the style, so one line can carry both entries. The level goes in as a
    // fixed word in place of %access%, which would give the group's level again.
    if (level_differs) {
      line += std::string(" $[    ACS|    ACS     ") + (ForSysop(area) ? kSysop : kNormal) + "]";
    }
    exceptions.push_back(line);
  }
  text.Blank();
  text.Comment(
      "Exceptions: the lines that differ for chosen areas. Each line holds a tag "
      "and entries: -[KEY] deletes the lines that begin with KEY, $[KEY|LINE] replaces "
      "them by LINE, +[LINE] adds LINE, *[KEY|REST] replaces them by KEY and REST.");
  if (!exceptions.empty()) {
    text.Comment("Here the areas whose kind or level differs from most of their group's.");
  }
  // The section is written even without exceptions, so that the file has a place to add them.
  text.Line("#exceptions");
  for (const std::string& line : exceptions) text.Line(line);
  text.Line("#end");
}

}  // namespace

// The text returned has bare line feeds, although its second comment speaks of CR LF: turning them
// into CR LF is left to the caller.
std::string MakeStarterSetup(const AreaList& records, std::string_view fastecho_name) {
  Survey survey = SurveyAreas(records);
  SetupText text;
  text.Comment("vostel setup for the areas of " + std::string(fastecho_name) +
               ", written by vostel-init as a start: change it as you like.");
  text.Comment("Every line of this file ends with CR LF; keep it so when you edit it.");
  text.Comment("vostel -c<this file> " + std::string(fastecho_name) +
               " msgarea.ctl writes the Maximus message-area control file.");
  // The notices come before the sections because they refer forward: the one about shortened lines
  // sends the reader to the exceptions "below".
  WriteNotices(text, survey);
  WriteGroupsAndLevels(text, survey);
  WriteTemplatesAndTail(text, survey);
  WriteOrder(text, survey, records);
  WriteExceptions(text, survey, records);
  return text.text();
}

}  // namespace vostel
