/*
 * Renders the comparison of two compiled control files as text, TSV or JSON, as FormatChanges
 * selects. The comparison refers to areas by index: a pair has one index into before.areas and one
 * into after.areas, `added` points into `after` and `removed` into `before`, so it must come with
 * the same two files it was made from. Each form puts out renamed, added, removed, moved and
 * changed areas in that order, and one pair can appear under several of them. Text and JSON also
 * carry the stop messages and a summary, while TSV has rows for areas alone.
 */
#include "explain/changes_report.h"

#include <vector>

#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string_view TagOf(const CompiledArea& area) { return area.value(AreaValue::kTag); }

// How the text form names an area: by its tag.
std::string Label(const CompiledArea& area) {
  if (!TagOf(area).empty()) return ShownText(TagOf(area));
  return "(no tag)";
}

// An empty name shows as a pair of quotes, so that the text form never has a gap where the name
// belongs.
std::string Name(const CompiledArea& area) {
  return area.name.empty() ? std::string("\"\"") : ShownText(area.name);
}

// The lines of the area that set `value`.
std::vector<const ValueLine*> LinesOf(const CompiledArea& area, AreaValue value) {
  // The pointers lead into area.lines, so the area must outlive the result and stay unchanged. The
  // result is empty when no line sets the value, and holds several entries in file order when more
  // than one does.
  std::vector<const ValueLine*> lines;
  for (const ValueLine& line : area.lines) {
    if (line.value == value) lines.push_back(&line);
  }
  return lines;
}

// Pairs whose block comes back in other lines that the compiler reads the same.
std::size_t OtherLines(const ControlComparison& c) {
  std::size_t n = 0;
  for (const AreaPair& p : c.pairs) {
    // Adds 0 or 1 for each pair. A pair that is renamed, moved or changed is already reported
    // under that heading, so only one with no other difference counts here.
    n += !p.renamed && !p.moved && p.changes.empty() && !p.same_lines;
  }
  return n;
}

// The messages with which the compiler stops, where they differ.
std::vector<std::string> Stops(std::string_view name, const CompiledControl& before,
                               const CompiledControl& after, const ControlComparison& c) {
  std::vector<std::string> stops;
  // When both files stop in the same way, or neither stops, there is nothing to tell. Otherwise
  // the result has up to two messages, the old file's first.
  if (!c.fatal_differs) return stops;
  if (before.fatal) {
    stops.push_back(FormatToBuffer("Maximus stops at line %u of %s: %s", before.fatal_line,
                                   ShownText(name), *before.fatal));
  }
  if (after.fatal) {
    stops.push_back(FormatToBuffer("Maximus stops at line %u of the new control file: %s",
                                   after.fatal_line, *after.fatal));
  }
  return stops;
}

std::string Text(std::string_view name, const CompiledControl& before, const CompiledControl& after,
                 const ControlComparison& c) {
  std::string out;
  // The stops come before the area lists, because they bear on the whole file and not on one area.
  for (const std::string& stop : Stops(name, before, after, c)) out += stop + "\n";
  std::string file = ShownText(name);
  // The count comes from the comparison while the entries below it come from walking the pairs, so
  // the test that skips a pair must agree with how the comparison counted.
  auto heading = [&out](const char* what, std::size_t count) {
    out += FormatToBuffer("%s (%u):\n", what, count);
  };
  if (c.renamed != 0) {
    heading("Renamed", c.renamed);
    for (const AreaPair& p : c.pairs) {
      if (!p.renamed) continue;
      const CompiledArea& old_area = before.areas[p.before];
      const CompiledArea& new_area = after.areas[p.after];
      out += FormatToBuffer("  %s: %s -> %s (line %u of %s, line %u of the new control file)\n",
                            Label(old_area), Name(old_area), Name(new_area), old_area.line, file,
                            new_area.line);
    }
  }
  if (!c.added.empty()) {
    heading("Added", c.added.size());
    for (std::size_t a : c.added) {
      const CompiledArea& area = after.areas[a];
      out += FormatToBuffer("  %s: %s (line %u of the new control file)\n", Label(area), Name(area),
                            area.line);
    }
  }
  if (!c.removed.empty()) {
    heading("Removed", c.removed.size());
    for (std::size_t r : c.removed) {
      const CompiledArea& area = before.areas[r];
      out += FormatToBuffer("  %s: %s (line %u of %s)\n", Label(area), Name(area), area.line, file);
    }
  }
  if (c.moved != 0) {
    heading("Moved", c.moved);
    for (const AreaPair& p : c.pairs) {
      if (!p.moved) continue;
      const CompiledArea& area = after.areas[p.after];
      // Indexes start at 0 and the shown positions at 1: a pair with before 0 and after 4 reads as
      // area 1 of the old file, area 5 of the new.
      out += FormatToBuffer("  %s (%s): area %u of %s, area %u of the new control file\n",
                            Label(area), Name(area), p.before + 1, file, p.after + 1);
    }
  }
  if (c.changed != 0) {
    heading("Changed", c.changed);
    for (const AreaPair& p : c.pairs) {
      if (p.changes.empty()) continue;
      const CompiledArea& old_area = before.areas[p.before];
      const CompiledArea& new_area = after.areas[p.after];
      out += FormatToBuffer("  %s (%s):\n", Label(new_area), Name(new_area));
      for (const ValueChange& v : p.changes) {
        out += FormatToBuffer("    %s\n", AreaValueName(v.value));
        // All old lines come first with "-", then all new ones with "+". A value set by two lines
        // before and by none now gives two "-" lines and one "+ (no ... line)".
        for (auto [sign, area] : {std::pair{'-', &old_area}, std::pair{'+', &new_area}}) {
          std::vector<const ValueLine*> lines = LinesOf(*area, v.value);
          if (lines.empty()) {
            out += FormatToBuffer("      %c (no %s line)\n", sign, AreaValueName(v.value));
          }
          for (const ValueLine* line : lines) {
            out += FormatToBuffer("      %c line %u: \"%s\"\n", sign, line->number,
                                  ShownText(line->text));
          }
        }
      }
    }
  }
  if (std::size_t other = OtherLines(c); other != 0) {
    out += FormatToBuffer("%u %s be written in other lines, which Maximus reads the same.\n", other,
                          other == 1 ? "block would" : "blocks would");
  }
  // With no differences at all, this summary line is the whole output.
  return out + ComparisonSummary(c) + "\n";
}

// Several lines that set one value are joined by newlines without one at the end. The result is
// empty when none sets it.
std::string LinesText(const CompiledArea& area, AreaValue value) {
  std::string text;
  for (const ValueLine* line : LinesOf(area, value)) {
    if (!text.empty()) text += '\n';
    text += line->text;
  }
  return text;
}

std::string Tsv(const CompiledControl& before, const CompiledControl& after,
                const ControlComparison& c) {
  std::string out = "change\ttag\told_name\tnew_name\told_line\tnew_line\tvalue\told\tnew\n";
  // Writes the nine columns of the header. At least one of the two areas must be given, since the
  // tag is read from the old one or, failing that, from the new one. A missing side leaves its
  // name and line cells empty, as for an added or removed area. The old and new texts are escaped
  // because LinesText can put newlines in them, which would break the row.
  auto row = [&out](std::string_view change, const CompiledArea* old_area,
                    const CompiledArea* new_area, std::string_view value, std::string_view old_text,
                    std::string_view new_text) {
    const CompiledArea& any = old_area ? *old_area : *new_area;
    out += std::string(change) + "\t" + TsvEscaped(TagOf(any)) + "\t" +
           (old_area ? TsvEscaped(old_area->name) : "") + "\t" +
           (new_area ? TsvEscaped(new_area->name) : "") + "\t" +
           (old_area ? std::to_string(old_area->line) : "") + "\t" +
           (new_area ? std::to_string(new_area->line) : "") + "\t" + std::string(value) + "\t" +
           TsvEscaped(old_text) + "\t" + TsvEscaped(new_text) + "\n";
  };
  // The pairs are walked once for each kind of change, which keeps the rows grouped by kind. A
  // pair both renamed and moved therefore gets two rows, apart from each other.
  for (const AreaPair& p : c.pairs) {
    if (p.renamed) row("renamed", &before.areas[p.before], &after.areas[p.after], "", "", "");
  }
  for (std::size_t a : c.added) row("added", nullptr, &after.areas[a], "", "", "");
  for (std::size_t r : c.removed) row("removed", &before.areas[r], nullptr, "", "", "");
  for (const AreaPair& p : c.pairs) {
    if (!p.moved) continue;
    // The temporary strings live until the call returns, and row copies them into the output, so
    // passing them as views is sound.
    row("moved", &before.areas[p.before], &after.areas[p.after], "position",
        std::to_string(p.before + 1), std::to_string(p.after + 1));
  }
  for (const AreaPair& p : c.pairs) {
    // One row for each changed value: an area with three changed values gives three rows that
    // repeat its names and lines.
    for (const ValueChange& v : p.changes) {
      const CompiledArea& old_area = before.areas[p.before];
      const CompiledArea& new_area = after.areas[p.after];
      row("changed", &old_area, &new_area, AreaValueName(v.value), LinesText(old_area, v.value),
          LinesText(new_area, v.value));
    }
  }
  return out;
}

std::string JsonLines(const CompiledArea& area, AreaValue value) {
  std::string out = "[";
  for (const ValueLine* line : LinesOf(area, value)) {
    // The opening bracket is the first character, so a size above 1 means that an entry is already
    // there and a comma is due.
    if (out.size() > 1) out += ", ";
    out += "{\"line\": " + std::to_string(line->number) + ", \"text\": " + JsonString(line->text) +
           "}";
  }
  return out + "]";
}

std::string Json(std::string_view name, const CompiledControl& before, const CompiledControl& after,
                 const ControlComparison& c) {
  // The prefix tells the two sides of a pair apart: "old_" gives the keys old_name and old_line,
  // and an empty prefix gives name and line for an area that has one side only.
  auto area_fields = [](const char* prefix, const CompiledArea& area) {
    return FormatToBuffer("\"%sname\": %s, \"%sline\": %u", prefix, JsonString(area.name), prefix,
                          area.line);
  };
  // The items must already be JSON, as they are joined without quoting. An empty list stays "[]"
  // on one line, and otherwise each item has a line of its own.
  auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "\n" : ",\n") + items[i];
    return out + (items.empty() ? "]" : "\n]");
  };
  std::vector<std::string> renamed, added, removed, moved, changed, stops;
  for (const AreaPair& p : c.pairs) {
    const CompiledArea& o = before.areas[p.before];
    const CompiledArea& n = after.areas[p.after];
    // Left without braces so that the moved and changed entries can append their own keys. The tag
    // is the old area's, whereas the text form labels moved and changed areas by the new one.
    std::string pair = "\"tag\": " + JsonString(TagOf(o)) + ", " + area_fields("old_", o) + ", " +
                       area_fields("new_", n);
    if (p.renamed) renamed.push_back("{" + pair + "}");
    if (p.moved) {
      moved.push_back(FormatToBuffer("{%s, \"old_position\": %u, \"new_position\": %u}", pair,
                                     p.before + 1, p.after + 1));
    }
    // This test has to follow the renamed and moved ones, or a pair without changed values would
    // be missing from those lists.
    if (p.changes.empty()) continue;
    std::vector<std::string> values;
    for (const ValueChange& v : p.changes) {
      // "old" and "new" are the values as the comparison holds them, while "old_lines" and
      // "new_lines" are the lines in the files that set them, with their numbers.
      values.push_back("{\"value\": " + JsonString(AreaValueName(v.value)) +
                       ", \"old\": " + JsonString(v.before) + ", \"new\": " + JsonString(v.after) +
                       ", \"old_lines\": " + JsonLines(o, v.value) +
                       ", \"new_lines\": " + JsonLines(n, v.value) + "}");
    }
    changed.push_back("{" + pair + ", \"values\": " + list(values) + "}");
  }
  for (std::size_t a : c.added) {
    const CompiledArea& n = after.areas[a];
    added.push_back("{\"tag\": " + JsonString(TagOf(n)) + ", " + area_fields("", n) + "}");
  }
  for (std::size_t r : c.removed) {
    const CompiledArea& o = before.areas[r];
    removed.push_back("{\"tag\": " + JsonString(TagOf(o)) + ", " + area_fields("", o) + "}");
  }
  // Unlike the other lists, the stops are plain messages, so they are quoted here before list()
  // joins them.
  for (const std::string& stop : Stops(name, before, after, c)) stops.push_back(JsonString(stop));
  return "{\"file\": " + JsonString(name) + ", \"renamed\": " + list(renamed) +
         ", \"added\": " + list(added) + ", \"removed\": " + list(removed) +
         ", \"moved\": " + list(moved) + ", \"changed\": " + list(changed) +
         ", \"stops\": " + list(stops) +
         FormatToBuffer(
             ", \"summary\": {\"added\": %u, \"removed\": %u, \"renamed\": %u, "
             "\"moved\": %u, \"changed\": %u, \"unchanged\": %u, \"other_lines\": %u}}\n",
             c.added.size(), c.removed.size(), c.renamed, c.moved, c.changed, c.unchanged,
             OtherLines(c));
}

}  // namespace

std::string FormatChanges(std::string_view name, const CompiledControl& before,
                          const CompiledControl& after, const ControlComparison& comparison,
                          ExplainFormat format) {
  // The text form leaves the switch for the return below, so each path returns a value. TSV takes
  // no file name, since none of its columns holds it.
  switch (format) {
    case ExplainFormat::kTsv:
      return Tsv(before, after, comparison);
    case ExplainFormat::kJson:
      return Json(name, before, after, comparison);
    case ExplainFormat::kText:
      break;
  }
  return Text(name, before, after, comparison);
}

}  // namespace vostel
