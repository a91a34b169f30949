#include "learn/setup_claim.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/fatal.h"
#include "learn/setup_run.h"
#include "maximus/control_compare.h"
#include "rt/format.h"

namespace vostel {
namespace {

std::string TagOf(const CompiledArea& area) {
  std::string_view tag = area.value(AreaValue::kTag);
  return tag.empty() ? std::string("without a tag") : std::string(tag);
}

// "area F2 (FIDO.TALK)"
std::string Label(const CompiledArea& area) {
  if (area.name.empty()) return "a nameless area (" + TagOf(area) + ")";
  return "area " + area.name + " (" + TagOf(area) + ")";
}

// The first line where two blocks differ, as a reason.
std::string FirstDifference(std::string_view before, std::string_view after, bool line_for_line) {
  auto split = [line_for_line](std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
      std::size_t lf = bytes.find('\n');
      std::size_t take = lf == std::string_view::npos ? bytes.size() : lf + 1;
      std::string_view line = bytes.substr(0, take);
      if (line_for_line) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      }
      lines.push_back(line);
      bytes.remove_prefix(take);
    }
    return lines;
  };
  std::vector<std::string_view> a = split(before), b = split(after);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i < a.size() && i < b.size()) {
    auto shown = [](std::string_view line) {
      std::string text;
      for (char c : line) {
        if (c == '\r') {
          text += "<CR>";
        } else if (c == '\n') {
          text += "<LF>";
        } else {
          text += c;
        }
      }
      return text;
    };
    return FormatToBuffer(
        "the learned setup's control file has its line %u as \"%s\" where the "
        "control file has \"%s\"",
        i + 1, shown(b[i]), shown(a[i]));
  }
  return FormatToBuffer(
      "the learned setup's control file has %u lines for it where the control file has %u",
      b.size(), a.size());
}

// The output's bytes from `begin` on.
std::string RestOf(const ComparedBytes& output, std::size_t begin) {
  std::string joined;
  std::string_view rest = output.Part(begin, output.size(), joined);
  if (rest.data() == joined.data()) return joined;
  return std::string(rest);
}

struct Claim {
  std::vector<std::string> listed;
  std::string summary;
  bool clean = false;
};

// The control file as the sysop has it, compiled only from where the claim
// needs it: from the last fresh start before an output's first difference.
class OriginalControl {
 public:
  explicit OriginalControl(const ControlFile& file) : file_(file), starts_(FreshStarts(file)) {}

  std::string_view bytes() const { return file_.bytes(); }
  // The start to compare an output from that is the same as the file in
  // its first `same` bytes.
  FreshStart StartFor(std::size_t same) const { return LastSameStart(starts_, bytes(), same); }
  // Its areas from `start` on (the last asked for kept).
  const CompiledControl& From(const FreshStart& start) {
    if (!compiled_ || from_ != start.area) {
      compiled_ = CompileControl(file_, ValueLines::kLeftOut, start.area);
      from_ = start.area;
    }
    return *compiled_;
  }

 private:
  const ControlFile& file_;
  std::vector<FreshStart> starts_;
  std::optional<CompiledControl> compiled_;
  std::size_t from_ = 0;
};

constexpr const char* kTheirs = "the learned setup's control file";

// The items of an area of both files that Maximus reads differently, or
// whose block does not come back as it stands (unless `block_listed`: the
// learner lists it).
void ListPair(const ControlComparison& c, const AreaPair& pair, const CompiledControl& original,
              const CompiledControl& again, bool block_listed, std::vector<std::string>& items) {
  const CompiledArea& before = original.areas[pair.before];
  const CompiledArea& after = again.areas[pair.after];
  std::string label = Label(before);
  if (pair.renamed) {
    items.push_back(FormatToBuffer("line %u: Maximus reads %s as %s from %s", before.line, label,
                                   after.name.empty() ? "\"\"" : after.name, kTheirs));
  }
  if (pair.moved) {
    items.push_back(FormatToBuffer(
        "line %u: Maximus reads %s as area %u of the control file and area %u of %s", before.line,
        label, c.leading + pair.before + 1, c.leading + pair.after + 1, kTheirs));
  }
  if (!pair.changes.empty()) {
    std::string values;
    for (const ValueChange& change : pair.changes) {
      values += FormatToBuffer("%s%s \"%s\" for \"%s\"", values.empty() ? "" : ", ",
                               AreaValueName(change.value), change.after, change.before);
    }
    items.push_back(FormatToBuffer("line %u: Maximus reads %s with other values from %s: %s",
                                   before.line, label, kTheirs, values));
  }
  if (!pair.same_lines && !block_listed) {
    items.push_back(FormatToBuffer(
        "line %u: block %s (%s): not reproduced: %s", before.line, before.name, TagOf(before),
        FirstDifference(original.bytes.substr(before.begin, before.end - before.begin),
                        again.bytes.substr(after.begin, after.end - after.begin),
                        c.line_for_line)));
  }
}

// The items of what Maximus reads differently from the two files, and of
// the blocks that do not come back as they stand. A block the learner
// lists (an area the FastEcho file lacks, a second block of one area) is
// named there with its reason: `listed_blocks`, their lines in order.
std::vector<std::string> ComparisonItems(const ControlComparison& c,
                                         const CompiledControl& original,
                                         const CompiledControl& again,
                                         const std::vector<std::uint64_t>& listed_blocks) {
  std::vector<std::string> items;
  auto listed = [&](std::uint64_t line) {
    return std::binary_search(listed_blocks.begin(), listed_blocks.end(), line);
  };
  if (c.fatal_differs) {
    for (const CompiledControl* file : {&original, &again}) {
      if (!file->fatal) continue;
      items.push_back(FormatToBuffer("Maximus stops at line %u of %s: %s", file->fatal_line,
                                     file == &original ? "the control file" : kTheirs,
                                     *file->fatal));
    }
  }
  for (std::size_t r : c.removed) {
    const CompiledArea& area = original.areas[r];
    if (listed(area.line)) continue;
    items.push_back(FormatToBuffer("line %u: Maximus reads %s from the control file, not from %s",
                                   area.line, Label(area), kTheirs));
  }
  for (const AreaPair& pair : c.pairs) {
    ListPair(c, pair, original, again, listed(original.areas[pair.before].line), items);
  }
  for (std::size_t a : c.added) {
    items.push_back(FormatToBuffer("Maximus reads %s from %s, not from the control file",
                                   Label(again.areas[a]), kTheirs));
  }
  return items;
}

// The claim's last line: whether Maximus reads the same `areas` areas from
// both files, and how many blocks come back as they stand (`how`).
std::string SummaryOf(const ControlComparison& c, std::size_t areas, const char* how) {
  std::size_t missed = areas - c.same_lines;
  std::string blocks = FormatToBuffer("%u of %u blocks %s", c.same_lines, areas, how);
  if (missed != 0) blocks += FormatToBuffer(", %u listed above", missed);
  if (c.same_areas()) {
    return FormatToBuffer("Maximus reads the same %u %s from both files; %s", areas,
                          areas == 1 ? "area" : "areas", blocks);
  }
  return FormatToBuffer("Maximus reads other areas from the two files (%s, listed above); %s",
                        ComparisonSummary(c), blocks);
}

// `outcome` is a conversion made, not one `as_before`.
Claim ClaimOf(OriginalControl& control, const SetupConversion& outcome,
              const std::vector<std::uint64_t>& listed_blocks) {
  Claim claim;
  // The same bytes are read the same: the file is compared with itself.
  // Where they differ, both are read from the last fresh start before the
  // difference; the areas before it are the same in both.
  const bool same_bytes = !outcome.error && outcome.output.Is(control.bytes());
  const FreshStart start = control.StartFor(same_bytes || outcome.error
                                                ? control.bytes().size()
                                                : outcome.output.SameBeginningAs(control.bytes()));
  const CompiledControl& original = control.From(start);
  std::size_t areas = start.area + original.areas.size();
  const char* how = original.lf_ends ? "line by line" : "byte for byte";
  if (outcome.error) {
    claim.listed.push_back("vostel stops on the learned setup: " + *outcome.error);
    claim.summary = FormatToBuffer(
        "vostel stops on the learned setup, listed above: Maximus reads none of the %u %s again; "
        "0 of %u blocks %s",
        areas, areas == 1 ? "area" : "areas", areas, how);
    return claim;
  }
  std::optional<ControlFile> written;
  std::optional<CompiledControl> other;
  ControlComparison c;
  if (same_bytes) {
    c = SameControls(original, start.area);
  } else {
    written.emplace(RestOf(outcome.output, start.begin));
    other = CompileControl(*written, ValueLines::kLeftOut);
    // Numbered as lines of the whole output.
    std::uint64_t lines_before = start.line - 1;
    for (CompiledArea& area : other->areas) area.line += lines_before;
    if (other->fatal) other->fatal_line += lines_before;
    c = CompareControls(original, start.area, *other);
  }
  const CompiledControl& again = other ? *other : original;
  claim.listed = ComparisonItems(c, original, again, listed_blocks);
  claim.summary = SummaryOf(c, areas, how);
  claim.clean = c.same_areas() && areas == c.same_lines;
  return claim;
}

}  // namespace

ClaimedSetup ClaimLearnedSetup(LearnedSetup learned, std::string_view control_name,
                               std::string_view fastecho_bytes, std::string_view fastecho_name) {
  // The bytes the sysop has, as the compiler reads them: the file the
  // learner read, but for a byte-order mark, which the learner leaves out.
  const LearnedControl& control = *learned.control;
  std::optional<ControlFile> marked;
  if (control.marked) {
    marked.emplace(std::string(LearnedControl::kByteOrderMark) + std::string(control.file.bytes()));
  }
  // The claim names areas and values, not the lines that set them.
  OriginalControl original(marked ? *marked : control.file);
  // The claim goes into the setup's head, and the check runs on the setup
  // with its head: the claim of the learner's own text first, then the
  // text with that claim, until converting it gives what the claim was
  // made of (a head whose comments vostel reads as comments changes
  // nothing, so one more round settles it). A setup read as the one
  // converted before converts as it did: the learner's check of its body
  // is the first conversion where the text reads as the body does.
  // Of the conversions, only the one the claim is made of is kept (in
  // `learned.check`), and the learner's text only until it is read.
  {
    std::string learners_text = WithCrLf(learned.text);
    std::string().swap(learned.text);
    SetupConversion first = ConvertSetup(std::move(learners_text), fastecho_bytes, original.bytes(),
                                         learned.records.get(), &learned.check);
    if (!first.as_before) learned.check = std::move(first);
  }
  const SetupConversion& outcome = learned.check;
  Claim claim = ClaimOf(original, outcome, learned.listed_blocks);
  // The learner's items, then the claim's: moved, not copied.
  ClaimedSetup claimed;
  claimed.listed = std::move(learned.listed);
  const std::size_t learners_items = claimed.listed.size();
  claimed.notes = std::move(learned.notes);
  for (int round = 0; round < 4; ++round) {
    claimed.listed.Truncate(learners_items);
    for (std::string& item : claim.listed) claimed.listed.push_back(std::move(item));
    claimed.summary = std::move(claim.summary);
    claimed.clean = claim.clean && claimed.listed.empty();
    // The setup's bytes as they are written, made once.
    std::string().swap(claimed.text);
    claimed.text = WithCrLf(LearnedSetupHead(control_name, fastecho_name, claimed.listed,
                                             claimed.notes, claimed.summary));
    AppendWithCrLf(claimed.text, learned.body);
    SetupConversion written = ConvertSetupText(claimed.text, fastecho_bytes, original.bytes(),
                                               learned.records.get(), &outcome);
    if (written.as_before || (written.output == outcome.output && written.error == outcome.error)) {
      return claimed;
    }
    learned.check = std::move(written);
    claim = ClaimOf(original, outcome, learned.listed_blocks);
  }
  FatalError(
      "the check of the learned setup does not settle: its comments change what vostel "
      "reads");
}

}  // namespace vostel
