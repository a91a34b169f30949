// Test helper: an explanation built in memory from a setup text (line feeds
// for CR LF) and areas, as vostel-explain builds it from files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crlf.h"
#include "explain/area_table.h"
#include "rt/byte_source.h"
#include "rt/console.h"
#include "rt/text_file.h"
#include "setup/setup_reader.h"

namespace fetest {

// An area with `tag`, of group `group`, Squish, echomail, with a path and a
// description made from the tag.
inline vostel::AreaRec TestArea(std::string_view tag, std::uint8_t group = 0) {
  vostel::AreaRec a;
  a.tag = tag;
  a.group = group;
  a.storage = vostel::AS_SQUISH;
  return a;
}

inline std::unique_ptr<vostel::AreaTable> TableOf(const std::vector<vostel::AreaRec>& areas,
                                                  std::optional<std::string> setup_text) {
  vostel::AreaList records;
  for (const vostel::AreaRec& a : areas) records.push_back(a);
  std::optional<vostel::Setup> setup;
  if (setup_text) {
    std::string bytes = Crlf(*setup_text);
    vostel::MemorySource source(bytes);
    vostel::TextReader reader(source);
    vostel::NullConsole console;
    setup = vostel::ReadSetupText(reader, vostel::OptionFlags{}, console);
  }
  return std::make_unique<vostel::AreaTable>(std::move(records), std::move(setup));
}

}  // namespace fetest
