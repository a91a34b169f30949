/*
 * Builds a setup's body from what a LearnState holds for each group, without changing the state.
 * LearnedSetupBody picks the groups that have blocks and, among them, a main group, then appends
 * each part in turn to one SetupText. Sections serves templates and tails alike: a member pointer
 * tells it which of a group's line lists to write. Alike gathers groups of equal value, so that
 * they share one section or one access line.
 */
#include "learn/learned_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/group_id.h"
#include "learn/setup_text.h"

namespace vostel {
namespace {

using Lines = std::vector<std::string>;

// The groups with the same value, in the order of their first.
template <typename Value>
std::vector<std::pair<Value, std::vector<unsigned>>> Alike(const std::vector<unsigned>& groups,
                                                           auto value_of) {
  std::vector<std::pair<Value, std::vector<unsigned>>> alike;
  for (unsigned g : groups) {
    Value value = value_of(g);
    auto it = std::find_if(alike.begin(), alike.end(), [&](const auto& a) {
      // Pointers are compared by what they point at: each group has its own list, so comparing
      // addresses would never join two groups.
      if constexpr (std::is_pointer_v<Value>) {
        return *a.first == *value;
      } else {
        return a.first == value;
      }
    });
    if (it == alike.end()) {
      alike.push_back({value, {g}});
    } else {
      it->second.push_back(g);
    }
  }
  return alike;
}

// Sections: the main group's texts are the defaults; other groups get a
// section only where theirs differ, groups with the same text one.
void Sections(SetupText& body, const char* header, const std::vector<unsigned>& used_groups,
              unsigned main_group, const LearnState& state, const Lines LearnedGroup::*texts) {
  // The main group's own text equals itself, so the loop below never gives that group a second
  // section.
  const Lines& main_text = state.groups[main_group].*texts;
  body.Line(header);
  for (const std::string& line : main_text) body.Line(line);
  body.Line("#end");
  std::vector<unsigned> others;
  for (unsigned g : used_groups) {
    if (state.groups[g].*texts != main_text) others.push_back(g);
  }
  // With A as main group, B and C alike and D different from all, this writes one section for B
  // and C, then one for D. The pointers reach into `state`, so no text is copied to group them.
  for (const auto& [text, list] :
       Alike<const Lines*>(others, [&](unsigned g) { return &(state.groups[g].*texts); })) {
    body.Line(std::string(header) + " " + GroupList(list));
    for (const std::string& line : *text) body.Line(line);
    body.Line("#end");
  }
}

}  // namespace

std::string LearnedSetupBody(const LearnState& state, std::string_view control_name) {
  std::vector<unsigned> used_groups;
  for (unsigned g = 0; g < kGroupCount; ++g) {
    if (!state.groups[g].commons.empty()) used_groups.push_back(g);
  }
  // This must come before front(), which needs at least one element.
  if (used_groups.empty()) {
    FatalError("no block of the control file is an area that vostel writes (%s)", control_name);
  }
  unsigned main_group = used_groups.front();
  for (unsigned g : used_groups) {
    // Only a larger count replaces the choice, so a tie stays with the lower group: counts of 3, 5
    // and 5 pick the second.
    if (state.groups[g].commons.size() > state.groups[main_group].commons.size()) main_group = g;
  }
  SetupText body;
  body.Blank();
  body.Comment("The groups whose areas the control file holds.");
  body.Line("#groups " + GroupList(used_groups));
  std::vector<unsigned> leveled;
  for (unsigned g : used_groups) {
    // A group without a learned level gets no #access line.
    if (!state.groups[g].access.empty()) leveled.push_back(g);
  }
  if (!leveled.empty()) {
    body.Blank();
    body.Comment("Access levels for %access%: the ACS that most blocks of each group have.");
    for (const auto& [level, list] :
         Alike<std::string>(leveled, [&](unsigned g) { return state.groups[g].access; })) {
      body.Line("#access " + GroupList(list) + " " + level);
    }
  }
  body.Blank();
  body.Comment(
      "Templates: the lines that most blocks of each group begin with, the area's "
      "values as tokens where they stand.");
  Sections(body, "#template", used_groups, main_group, state, &LearnedGroup::template_lines);
  body.Blank();
  body.Comment("Tails: the last lines that most blocks of each group end with.");
  Sections(body, "#tail", used_groups, main_group, state, &LearnedGroup::tail_lines);
  body.Blank();
  body.Comment(
      "Order and names, as the control file has them: a line places the areas its mask "
      "matches best, in the FastEcho file's order, and names the first of them.");
  body.Line("#order");
  for (const std::string& line : state.order_lines) body.Line(line);
  body.Line("#end");
  body.Blank();
  body.Comment(
      "Exceptions: the lines of each area's block that differ from its group's "
      "template and tail.");
  // Like #order, this section is opened and closed even when it has no lines.
  body.Line("#exceptions");
  for (const std::string& line : state.exception_lines) body.Line(line);
  body.Line("#end");
  return body.text();
}

}  // namespace vostel
