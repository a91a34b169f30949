/*
 * Turns an area table into aligned text for people to read. FormatText builds a column for every
 * field, with its cells already escaped and their widths measured in bytes, and passes them to Fit
 * when a width is given. Fit decides first which columns go and then how far the long ones shrink.
 * Writing the lines is what finds out whether a value was shortened, so the note about the width
 * comes after the rows. Idle order lines and warnings close the text.
 */
#include "explain/text_table.h"

#include <algorithm>

#include "base/keyword.h"
#include "explain/fields.h"
#include "rt/format.h"

namespace vostel {
namespace {

constexpr std::size_t kGap = 2;  // blanks between columns

// The columns that are shown only when the table fits with them, most
// wanted first; the others are always shown.
constexpr Field kOptionalWithSetup[] = {Field::kNameLine, Field::kType, Field::kStorage,
                                        Field::kDesc,     Field::kPath, Field::kRenmax,
                                        Field::kRendays};
// Without a setup file the path and description are not optional: they stay in the table and are
// shortened instead.
constexpr Field kOptionalAlone[] = {Field::kType, Field::kStorage, Field::kRenmax, Field::kRendays};

// A column on its way to being printed. cells runs parallel to table.rows(), and width has no
// meaning until Fit or the unlimited branch of FormatText has set it.
struct Column {
  Field field = Field::kPos;
  std::string header;
  std::vector<std::string> cells;
  bool right = false;       // numbers stand to the right
  bool shrinkable = false;  // long values may be shortened
  std::size_t natural = 0;  // the widest cell or the header
  std::size_t least = 0;    // the narrowest it may become
  std::size_t width = 0;
  bool dropped = false;
};

std::string Header(Field field) {
  switch (field) {
    case Field::kPos:
      return "#";
    case Field::kGroup:
      return "G";
    case Field::kWarnings:
      return "W";
    default: {
      std::string name(FieldName(field));
      for (char& c : name) c = AsciiUpper(c);
      return name;
    }
  }
}

// Runs of blanks and tabs as one blank, without those at the ends.
std::string Collapsed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written before the next other character, so blanks at
      // the start and the end never reach out: "  a \t b " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::string Cell(const AreaRow& row, Field field) {
  if (field == Field::kWarnings) {
    return row.warnings.empty() ? "-" : std::to_string(row.warnings.size());
  }
  std::optional<std::string> value = FieldValue(row, field);
  if (field == Field::kOrder) {
    if (value->empty()) return row.fate == AreaFate::kKept ? "none" : "-";
    // Collapsing comes before escaping, so tabs between the parts of an order line become single
    // blanks and not \t.
    return ShownText(Collapsed(*value));
  }
  if (!value || value->empty()) return "-";
  return ShownText(*value);
}

// The narrowest that a shrinkable column may become.
std::size_t LeastWidth(Field field) {
  switch (field) {
    case Field::kTag:
      return 12;
    case Field::kPath:
    case Field::kDesc:
      return 16;
    default:
      return 10;
  }
}

// Counts the gaps between the columns still shown: widths 5, 8 and 3 give 16 + 2 * 2 = 20. With no
// column left the gaps are skipped, as count - 1 would wrap around.
std::size_t TotalWidth(const std::vector<Column>& columns, bool least) {
  std::size_t total = 0, count = 0;
  for (const Column& c : columns) {
    if (c.dropped) continue;
    total += least ? c.least : c.width;
    ++count;
  }
  return total + (count == 0 ? 0 : (count - 1) * kGap);
}

// Sets every column's width, and which columns are left out, so that the
// table fits `limit` where it can.
void Fit(std::vector<Column>& columns, std::span<const Field> optional, std::size_t limit) {
  for (Column& c : columns) c.width = c.natural;
  if (TotalWidth(columns, false) <= limit) return;
  for (Column& c : columns) {
    c.dropped = std::find(optional.begin(), optional.end(), c.field) != optional.end();
  }
  // The optional columns that fit, in the order they are wanted, with the
  // long values of the others at their least widths.
  for (Field want : optional) {
    for (Column& c : columns) {
      if (c.field != want) continue;
      c.dropped = false;
      // A column that does not fit goes out again, but the later ones are still tried. With limit
      // 40 and 30 taken, one that adds 14 with its gap makes 44 and stays out; the next, adding 8,
      // makes 38 and comes in.
      if (TotalWidth(columns, true) > limit) c.dropped = true;
    }
  }
  // The largest cap on the shrinkable columns that fits; at the least
  // widths when none does.
  auto widths_under = [&](std::size_t cap) {
    for (Column& c : columns) {
      // The least width wins over the cap, so a cap of 0 gives the least widths, and a column
      // narrower than the cap keeps its natural width.
      c.width = c.shrinkable ? std::max(c.least, std::min(c.natural, cap)) : c.natural;
    }
    return TotalWidth(columns, false);
  };
  std::size_t low = 0, high = 0;
  for (const Column& c : columns) high = std::max(high, c.natural);
  while (low < high) {
    // Rounded up, so that low = mid makes progress: with low 4 and high 5, mid is 5, while
    // rounding down would give 4 again and might never end.
    std::size_t mid = (low + high + 1) / 2;
    if (widths_under(mid) <= limit) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // The last cap tried may have been one that was too wide, so the widths are set once more from
  // the answer.
  widths_under(low);
}

void AppendPadded(std::string& line, const std::string& text, std::size_t width, bool right) {
  std::size_t pad = width > text.size() ? width - text.size() : 0;
  if (right) line.append(pad, ' ');
  line += text;
  if (!right) line.append(pad, ' ');
}

// `text` as lines of at most `width` characters, broken at blanks (a word
// longer than that stands alone on its line).
std::string Wrapped(std::string_view text, std::size_t width) {
  std::string out, line;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    // The 1 is the blank that would join the word: at width 10, "aaa bbb" and "ccccc" need 7 + 1 +
    // 5 = 13, so the word starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    i = end + 1;
  }
  return out + line + "\n";
}

std::string JoinedHeaders(const std::vector<const Column*>& columns) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += i + 1 == columns.size() ? " and " : ", ";
    out += columns[i]->header;
  }
  return out;
}

}  // namespace

std::string ShownText(std::string_view value) {
  std::string out;
  for (char c : value) {
    // As a signed char, a byte of 128 or more would be negative and pass the < 0x20 test; as
    // unsigned it is copied unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += FormatToBuffer("\\x%02X", static_cast<unsigned>(byte));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string ShownQuote(std::string_view value) {
  std::string out;
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out += FormatToBuffer("\\x%02X", static_cast<unsigned>(byte));
    } else {
      out += ShownText(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string FormatText(const AreaTable& table, std::optional<unsigned> width) {
  std::vector<Column> columns;
  for (Field field : FieldsOf(table)) {
    Column c;
    c.field = field;
    c.header = Header(field);
    c.right = IsNumber(field) || field == Field::kWarnings;
    c.shrinkable = field == Field::kTag || field == Field::kPath || field == Field::kDesc ||
                   field == Field::kOrder || field == Field::kException;
    c.cells.reserve(table.rows().size());
    c.natural = c.header.size();
    for (const AreaRow& row : table.rows()) {
      c.cells.push_back(Cell(row, field));
      // Measured after escaping, so a tab in a value counts as the two characters of \t.
      c.natural = std::max(c.natural, c.cells.back().size());
    }
    std::size_t least = std::max(c.header.size(), LeastWidth(field));
    // A shrinkable column never needs more than its content: a longest tag of 8 gives least 8, one
    // of 30 gives 12. Both sides cover the header's length, so headers are not shortened.
    c.least = c.shrinkable ? std::min(c.natural, least) : c.natural;
    columns.push_back(std::move(c));
  }
  bool limited = width && *width > 0;
  if (limited) {
    Fit(columns, table.with_setup() ? std::span<const Field>(kOptionalWithSetup) : kOptionalAlone,
        *width);
  } else {
    for (Column& c : columns) c.width = c.natural;
  }

  std::vector<const Column*> shown, dropped;
  for (const Column& c : columns) (c.dropped ? dropped : shown).push_back(&c);
  bool shortened = false;
  auto emit_line = [&](auto cell_of) {
    std::string line;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (i > 0) line.append(kGap, ' ');
      std::string text = cell_of(*shown[i]);
      if (text.size() > shown[i]->width) {
        // Leaves room for the mark: "squish" at width 4 becomes "squ>".
        text.resize(shown[i]->width - 1);
        text.push_back(kShortenedMark);
        shortened = true;
      }
      AppendPadded(line, text, shown[i]->width, shown[i]->right);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  std::string out = emit_line([](const Column& c) { return c.header; });
  for (std::size_t r = 0; r < table.rows().size(); ++r) {
    out += emit_line([r](const Column& c) { return c.cells[r]; });
  }

  // Without a limit neither can be true, since widths are natural and nothing is dropped; that is
  // why *width may be read here.
  if (shortened || !dropped.empty()) {
    std::string what;
    if (shortened) what = "values that end in \">\" are shortened";
    if (shortened && !dropped.empty()) what += ", and ";
    if (!dropped.empty()) {
      what += (dropped.size() == 1 ? "the column " : "the columns ") + JoinedHeaders(dropped) +
              (dropped.size() == 1 ? " is" : " are") + " left out";
    }
    what[0] = AsciiUpper(what[0]);
    out += "\n" + Wrapped(FormatToBuffer("%s, to fit %u columns; --width=0 or --format=tsv shows "
                                         "everything.",
                                         what, *width),
                          *width);
  }
  if (!table.idle_lines().empty()) {
    out += "\nOrder lines that place no area:\n";
    for (const IdleOrderLine& idle : table.idle_lines()) {
      out += "  line " + (idle.line ? std::to_string(*idle.line) : std::string("?")) + ": " +
             ShownText(idle.text) + "\n";
    }
  }
  if (table.warning_count() + table.note_count() != 0) {
    const char* what = table.note_count() == 0      ? "Warnings"
                       : table.warning_count() == 0 ? "Notes"
                                                    : "Warnings and notes";
    out += FormatToBuffer("\n%s (lines of the control file as vostel writes it):\n", what);
    for (const AreaRow& row : table.rows()) {
      for (const Warning& w : row.warnings) {
        // The quoted line and the message go through ShownQuote, so bytes of 128 or more show as
        // hex there, while the tag and name keep them.
        out += FormatToBuffer("  %s (%s), line %u: \"%s\"\n      %s%s\n", ShownText(row.area.tag),
                              ShownText(row.name), w.line, ShownQuote(w.text),
                              w.kind == FindingClass::kNote ? "note: " : "", ShownQuote(w.message));
      }
    }
  }
  return out;
}

}  // namespace vostel
