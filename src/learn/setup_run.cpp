#include "learn/setup_run.h"

#include <tuple>

#include "base/fatal.h"
#include "base/option_flags.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/byte_source.h"
#include "rt/console.h"
#include "rt/memory_sink.h"
#include "rt/text_file.h"
#include "setup/setup_reader.h"
#include "writer/order_resolver.h"

namespace vostel {
namespace {

// Hears of each written area's block, where it stands in the sink, as the
// run writes it: `heard` takes a RunBlock.
template <typename Sink, typename Heard>
class BlocksHeard : public WrittenAreaObserver {
 public:
  BlocksHeard(const Sink& sink, const std::vector<std::size_t>* record_of, Heard& heard)
      : sink_(sink), record_of_(record_of), heard_(heard) {}
  void Written(const WrittenArea& area) override {
    std::size_t record = record_of_ ? record_of_->at(area.area) : area.area;
    RunBlock block{record, std::string(area.name), begin_, sink_.size()};
    begin_ = block.end;
    heard_(std::move(block));
  }

 private:
  const Sink& sink_;
  // Each kept area's index among every record; none where every record is
  // kept, and each is its own.
  const std::vector<std::size_t>* record_of_;
  Heard& heard_;
  std::size_t begin_ = 0;
};

// The switches of the run: quiet about what it passes over.
OptionFlags RunFlags() {
  OptionFlags flags;
  flags.quiet_not_found = true;
  flags.quiet_skipped = true;
  return flags;
}

// The conversion written into `sink`; `heard` hears of each area's block as
// it is written.
template <typename Sink, typename Heard>
void RunInto(const Setup& setup, std::string_view fastecho_bytes, const AreaList* every_record,
             Sink& sink, Heard heard);

}  // namespace

SetupRunResult RunSetupInMemory(std::string_view setup_bytes, std::string_view fastecho_bytes,
                                const AreaList* every_record) {
  return RunReadSetup(ReadSetupInMemory(setup_bytes), fastecho_bytes, every_record);
}

Setup ReadSetupInMemory(std::string_view setup_bytes) {
  NullConsole quiet;
  MemorySource setup_source(setup_bytes);
  TextReader reader(setup_source);
  return ReadSetupText(reader, RunFlags(), quiet);
}

namespace {

// The conversion of the setup's bytes; `read` is called once they have been
// read (the setup read holds its own copies).
template <typename AfterRead>
SetupConversion Convert(std::string_view setup_bytes, std::string_view fastecho_bytes,
                        std::string_view compared_with, const AreaList* every_record,
                        const SetupConversion* before, const EachRunBlock& each_block,
                        AfterRead read) {
  SetupConversion conversion;
  try {
    conversion.setup = ReadSetupInMemory(setup_bytes);
    read();
    if (before && before->setup && SameConversion(*before->setup, *conversion.setup)) {
      conversion.as_before = true;
      return conversion;
    }
    ComparingSink sink(compared_with);
    RunInto(*conversion.setup, fastecho_bytes, every_record, sink, [&](const RunBlock& block) {
      if (each_block) each_block(block, sink.bytes());
    });
    conversion.output = sink.Take();
  } catch (const Fatal& error) {
    conversion.error = error.message();
  }
  return conversion;
}

}  // namespace

SetupConversion ConvertSetup(std::string setup_bytes, std::string_view fastecho_bytes,
                             std::string_view compared_with, const AreaList* every_record,
                             const SetupConversion* before, const EachRunBlock& each_block) {
  // The bytes are not needed while the setup read converts.
  return Convert(setup_bytes, fastecho_bytes, compared_with, every_record, before, each_block,
                 [&setup_bytes] { std::string().swap(setup_bytes); });
}

SetupConversion ConvertSetupText(std::string_view setup_bytes, std::string_view fastecho_bytes,
                                 std::string_view compared_with, const AreaList* every_record,
                                 const SetupConversion* before) {
  return Convert(setup_bytes, fastecho_bytes, compared_with, every_record, before, {}, [] {});
}

bool SameConversion(const Setup& a, const Setup& b) {
  auto without_numbers = [](const Setup& setup) {
    return std::tie(setup.access, setup.included_groups, setup.templates, setup.tails,
                    setup.order_list, setup.exceptions, setup.file_id);
  };
  return without_numbers(a) == without_numbers(b);
}

namespace {

template <typename Sink, typename Heard>
void RunInto(const Setup& setup, std::string_view fastecho_bytes, const AreaList* every_record,
             Sink& sink, Heard heard) {
  OptionFlags flags = RunFlags();
  NullConsole quiet;
  // Every record read already gives the kept areas without the file's
  // bytes: the records themselves where the setup keeps every one.
  std::vector<std::size_t> record_of;  // the kept areas' places among every record
  bool every_record_kept = false;
  AreaList read;
  const AreaList* kept = &read;
  if (every_record) {
    record_of = KeptAreaIndexes(*every_record, setup.included_groups);
    if (!record_of.empty() && record_of.size() == every_record->size()) {
      kept = every_record;
      every_record_kept = true;
      std::vector<std::size_t>().swap(record_of);
    } else {
      read = KeptAreas(*every_record, setup.included_groups);
    }
  } else {
    MemorySource source(fastecho_bytes);
    FastEchoHeader header = ReadFastEchoHeader(source, quiet);
    read = ReadFastEchoAreas(source, header, setup.included_groups, true, quiet);
    record_of = KeptAreaIndexes(ReadEveryRecord(fastecho_bytes), setup.included_groups);
  }
  BlocksHeard<Sink, Heard> blocks(sink, every_record_kept ? nullptr : &record_of, heard);
  ResolveOrder(setup, *kept, flags, quiet, sink, &blocks);
}

}  // namespace

SetupRunResult RunReadSetup(const Setup& setup, std::string_view fastecho_bytes,
                            const AreaList* every_record) {
  MemorySink sink;
  SetupRunResult result;
  RunInto(setup, fastecho_bytes, every_record, sink,
          [&result](RunBlock block) { result.blocks.push_back(std::move(block)); });
  result.output = std::string(sink.bytes());
  return result;
}

AreaList ReadEveryRecord(std::string_view fastecho_bytes) {
  NullConsole quiet;
  MemorySource source(fastecho_bytes);
  FastEchoHeader header = ReadFastEchoHeader(source, quiet);
  return ReadEveryAreaRecord(source, header);
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  AppendWithCrLf(out, text);
  return out;
}

void AppendWithCrLf(std::string& out, std::string_view text) {
  // Room for exactly the text and a CR for each of its lines.
  std::size_t lines = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    ++lines;
  }
  out.reserve(out.size() + text.size() + lines);
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      out += text;
      break;
    }
    out.append(text.data(), lf).append("\r\n");
    text.remove_prefix(lf + 1);
  }
}

}  // namespace vostel
