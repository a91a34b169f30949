#include "learn/setup_run.h"

#include <algorithm>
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

// Keeps where each written area's block ends.
template <typename Sink>
class BlockEnds : public WrittenAreaObserver {
 public:
  BlockEnds(const Sink& sink, std::size_t areas) : sink_(sink) { ends_.reserve(areas); }
  void Written(const WrittenArea& area) override {
    ends_.push_back({area.area, std::string(area.name), 0, sink_.size()});
  }
  std::vector<RunBlock>& ends() { return ends_; }

 private:
  const Sink& sink_;
  std::vector<RunBlock> ends_;  // `record` holds the index among the kept areas
};

// The switches of the run: quiet about what it passes over.
OptionFlags RunFlags() {
  OptionFlags flags;
  flags.quiet_not_found = true;
  flags.quiet_skipped = true;
  return flags;
}

// The conversion written into `sink`: where each area's block stands.
template <typename Sink>
std::vector<RunBlock> RunInto(const Setup& setup, std::string_view fastecho_bytes,
                              const AreaList* every_record, Sink& sink);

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
                        const SetupConversion* before, AfterRead read) {
  SetupConversion conversion;
  try {
    conversion.setup = ReadSetupInMemory(setup_bytes);
    read();
    if (before && before->setup && SameConversion(*before->setup, *conversion.setup)) {
      conversion.as_before = true;
      return conversion;
    }
    ComparingSink sink(compared_with);
    conversion.blocks = RunInto(*conversion.setup, fastecho_bytes, every_record, sink);
    conversion.output = sink.Take();
  } catch (const Fatal& error) {
    conversion.error = error.message();
  }
  return conversion;
}

}  // namespace

SetupConversion ConvertSetup(std::string setup_bytes, std::string_view fastecho_bytes,
                             std::string_view compared_with, const AreaList* every_record,
                             const SetupConversion* before) {
  // The bytes are not needed while the setup read converts.
  return Convert(setup_bytes, fastecho_bytes, compared_with, every_record, before,
                 [&setup_bytes] { std::string().swap(setup_bytes); });
}

SetupConversion ConvertSetupText(std::string_view setup_bytes, std::string_view fastecho_bytes,
                                 std::string_view compared_with, const AreaList* every_record,
                                 const SetupConversion* before) {
  return Convert(setup_bytes, fastecho_bytes, compared_with, every_record, before, [] {});
}

bool SameConversion(const Setup& a, const Setup& b) {
  auto without_numbers = [](const Setup& setup) {
    return std::tie(setup.access, setup.included_groups, setup.templates, setup.tails,
                    setup.order_list, setup.exceptions, setup.file_id);
  };
  return without_numbers(a) == without_numbers(b);
}

namespace {

template <typename Sink>
std::vector<RunBlock> RunInto(const Setup& setup, std::string_view fastecho_bytes,
                              const AreaList* every_record, Sink& sink) {
  OptionFlags flags = RunFlags();
  NullConsole quiet;
  // Every record read already gives the kept areas without the file's
  // bytes: the records themselves where the setup keeps every one.
  std::vector<std::size_t> record_of;
  AreaList read;
  const AreaList* kept = &read;
  if (every_record) {
    record_of = KeptAreaIndexes(*every_record, setup.included_groups);
    if (!record_of.empty() && record_of.size() == every_record->size()) {
      kept = every_record;
    } else {
      read = KeptAreas(*every_record, setup.included_groups);
    }
  } else {
    MemorySource source(fastecho_bytes);
    FastEchoHeader header = ReadFastEchoHeader(source, quiet);
    read = ReadFastEchoAreas(source, header, setup.included_groups, true, quiet);
    record_of = KeptAreaIndexes(ReadEveryRecord(fastecho_bytes), setup.included_groups);
  }

  BlockEnds<Sink> ends(sink, kept->size());
  ResolveOrder(setup, *kept, flags, quiet, sink, &ends);

  // The kept areas' places among every record, as the reader keeps them.
  std::vector<RunBlock> blocks = std::move(ends.ends());
  std::size_t begin = 0;
  for (RunBlock& block : blocks) {
    block.record = record_of.at(block.record);
    block.begin = begin;
    begin = block.end;
  }
  return blocks;
}

}  // namespace

SetupRunResult RunReadSetup(const Setup& setup, std::string_view fastecho_bytes,
                            const AreaList* every_record) {
  MemorySink sink;
  SetupRunResult result;
  result.blocks = RunInto(setup, fastecho_bytes, every_record, sink);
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
  out.reserve(out.size() + text.size() +
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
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
