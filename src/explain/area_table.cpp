/*
 * Builds the rows of an area table by running the writing pass into memory. Without a setup the
 * constructor makes a plain row for each record and stops. With one it filters the records and
 * lets ResolveOrder write the kept ones to a MemorySink while a Recorder notes where each block
 * ends; those notes become rows and the block ranges for CheckControlFile. Records that were not
 * written follow in their own order. Rows, blocks and warnings are matched by position, so these
 * steps cannot be reordered.
 */
#include "explain/area_table.h"

#include "base/fatal.h"
#include "rt/console.h"
#include "rt/memory_sink.h"
#include "rt/words.h"
#include "writer/order_resolver.h"

namespace vostel {
namespace {

// Keeps what the writing pass tells of each area, with the end of its block.
class Recorder : public WrittenAreaObserver {
 public:
  struct Entry {
    WrittenArea area;  // without its name, which is kept here
    std::string name;
    std::size_t end;
  };
  explicit Recorder(const MemorySink& sink) : sink_(sink) {}
  void Written(const WrittenArea& area) override {
    // The sink's size at the moment of the call is taken as the end of this area's block, so the
    // call has to follow the writing of the block.
    written_.push_back({area, std::string(area.name), sink_.size()});
    written_.back().area.name = {};
  }
  const std::vector<Entry>& written() const { return written_; }

 private:
  const MemorySink& sink_;
  std::vector<Entry> written_;
};

AreaRow Row(std::size_t pos, const AreaRec& area, AreaFate fate) {
  AreaRow row;
  row.pos = pos;
  row.area = area;
  row.fate = fate;
  return row;
}

std::optional<std::uint64_t> LineNumber(const Setup& setup, std::size_t index) {
  if (index >= setup.order_line_numbers.size()) return std::nullopt;
  return setup.order_line_numbers[index];
}

// The ordinary order lines under which no area is written; name-only lines
// never place one.
std::vector<IdleOrderLine> IdleLines(const Setup& setup, const std::vector<std::size_t>& placed) {
  std::vector<IdleOrderLine> idle;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    std::string_view text = setup.order_list.strings()[i];
    WordSplitter words(text);
    std::optional<std::string_view> mask = words.Next();
    // Skips lines that placed an area, lines without a word, and name-only lines, whose first word
    // begins with '@'.
    if (placed[i] != 0 || !mask || mask->front() == '@') continue;
    idle.push_back(IdleOrderLine{LineNumber(setup, i), text});
  }
  return idle;
}

}  // namespace

AreaTable::AreaTable(AreaList records, std::optional<Setup> setup)
    : records_(std::move(records)), setup_(std::move(setup)) {
  if (!setup_) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      rows_.push_back(Row(i + 1, records_[i], AreaFate::kKept));
    }
    return;
  }
  const Setup& s = *setup_;
  // The areas that vostel keeps, as its reader would keep them.
  AreaList kept;
  std::vector<std::size_t> record_of;  // kept index -> record index
  std::vector<AreaFate> fates(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    fates[i] = FateOf(records_[i], s.included_groups);
    if (fates[i] != AreaFate::kKept) continue;
    kept.push_back(records_[i]);
    // If record 1 of the records 0 to 3 is dropped, this holds 0, 2, 3, and kept index 1 leads
    // back to record 2.
    record_of.push_back(i);
  }
  if (kept.empty()) FatalError("no areas to process!");

  MemorySink sink;
  Recorder recorder(sink);
  NullConsole console;
  OptionFlags flags;
  flags.quiet_not_found = true;
  ResolveOrder(s, kept, flags, console, sink, &recorder);
  control_file_ = std::string(sink.bytes());

  // The written areas in the order of the control file, then the others.
  std::vector<bool> written(records_.size());
  std::vector<std::size_t> placed_by(s.order_list.strings().size());
  std::vector<WrittenBlock> blocks;
  // Blocks touch: each begins where the one before it ended, so ends of 120 and 300 give the
  // ranges 0 to 120 and 120 to 300.
  std::size_t begin = 0;
  for (const auto& w : recorder.written()) {
    std::size_t r = record_of[w.area.area];
    written[r] = true;
    ++placed_by[w.area.placing_line];
    AreaRow row = Row(r + 1, records_[r], AreaFate::kKept);
    row.line = LineNumber(s, w.area.placing_line);
    row.order = s.order_list.strings()[w.area.placing_line];
    row.name = w.name;
    if (w.area.name_line) row.name_line = LineNumber(s, *w.area.name_line);
    if (w.area.exception) row.exception = s.exceptions[*w.area.exception].mask;
    rows_.push_back(std::move(row));
    const AreaRec& area = records_[r];
    WrittenBlock block;
    block.begin = begin;
    block.end = w.end;
    block.tag = area.tag;
    block.path = area.path;
    block.desc = area.desc;
    block.access = area.group < s.access.size() ? std::string_view(s.access[area.group]) : "";
    block.name = w.name;
    block.netmail = area.type == AT_NETMAIL;
    if (area.storage == AS_MSG) block.storage = Storage::kSdm;
    if (area.storage == AS_SQUISH) block.storage = Storage::kSquish;
    blocks.push_back(block);
    begin = w.end;
  }
  std::vector<std::vector<Warning>> warnings = CheckControlFile(control_file_, blocks);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    for (const Warning& w : warnings[i]) {
      ++(w.kind == FindingClass::kNote ? note_count_ : warning_count_);
    }
    // Index i fits both lists because rows_ holds just the written areas so far, in the order of
    // blocks; the other rows may be added only after this loop.
    rows_[i].warnings = std::move(warnings[i]);
  }
  for (std::size_t r = 0; r < records_.size(); ++r) {
    // Besides the dropped records this takes kept areas that no order line placed; their fate is
    // still kKept.
    if (!written[r]) rows_.push_back(Row(r + 1, records_[r], fates[r]));
  }
  idle_lines_ = IdleLines(s, placed_by);
}

}  // namespace vostel
