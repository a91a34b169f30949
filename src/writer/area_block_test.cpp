#include "writer/area_block.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "writer/exceptions.h"

namespace vostel {
namespace {

// Blocks of the same keys share the kept lines of a template and a tail;
// blocks of other keys, or of a key with a token, do not. Every kind is
// written often enough to be written from its parts first and then as one
// program of its own.
TEST(AreaBlockWriterTest, KindsShareKeptLinesOnlyWithBlocksOfTheSameKeys) {
  vostel::Setup setup;
  setup.access.fill("Normal");
  setup.templates.slots[0].emplace(2048, "group template/tail");
  setup.tails.slots[0].emplace(2048, "group template/tail");
  for (const char* line : {"Area %areanum%", "  ACS %access%", "Desc %desc%", "Tag %tag%"}) {
    setup.templates.slots[0]->Append(line);
  }
  setup.tails.slots[0]->Append("End");
  setup.tails.slots[0]->Append("Desc in the tail");
  setup.exceptions = {
      {"A.*", {{'-', "ACS"}, {'+', "From A"}}},
      {"B.*", {{'-', "Desc"}, {'+', "From B"}}},
      {"C.*", {{'-', "acs"}, {'+', "From C %tag%"}}},  // the keys of A, written otherwise
      {"D.*", {{'-', "Tag %tag%"}, {'+', "From D"}}},  // a key with a token
  };
  // What each kind writes, the area's name and tag put in.
  struct Kind {
    const char* prefix;
    std::string lines;
  } kinds[] = {
      {"A", "Area @\r\nDesc d\r\nTag #\r\nFrom A\r\nEnd\r\nDesc in the tail\r\n"},
      {"B", "Area @\r\n  ACS Normal\r\nTag #\r\nFrom B\r\nEnd\r\n"},
      {"C", "Area @\r\nDesc d\r\nTag #\r\nFrom C #\r\nEnd\r\nDesc in the tail\r\n"},
      {"D", "Area @\r\n  ACS Normal\r\nDesc d\r\nFrom D\r\nEnd\r\nDesc in the tail\r\n"},
      {"X", "Area @\r\n  ACS Normal\r\nDesc d\r\nTag #\r\nEnd\r\nDesc in the tail\r\n"},
  };
  constexpr int kRounds = 6;
  std::vector<std::string> tags;  // the areas hold views of them
  tags.reserve(kRounds * std::size(kinds));
  AreaList areas;
  std::string want;
  for (int round = 0; round < kRounds; ++round) {
    for (const Kind& kind : kinds) {
      AreaRec area;
      area.tag = tags.emplace_back(std::string(kind.prefix) + "." + std::to_string(round));
      area.desc = "d";
      area.path = "/p";
      area.storage = AS_SQUISH;
      areas.push_back(area);
      std::string lines = kind.lines;
      for (std::size_t at; (at = lines.find('@')) != std::string::npos;) {
        lines.replace(at, 1, std::to_string(areas.size()));
      }
      for (std::size_t at; (at = lines.find('#')) != std::string::npos;) {
        lines.replace(at, 1, tags.back());
      }
      want += lines;
    }
  }
  StringLineSink out;
  AreaBlockWriter writer(setup, areas, out);
  const ExceptionSelector selector(setup.exceptions);
  MaskSet::Matcher matcher = selector.MakeMatcher();
  for (std::size_t a = 0; a < areas.size(); ++a) {
    writer.WriteAreaBlock(a, selector.SelectIndex(areas[a].tag, matcher));
  }
  EXPECT_EQ(out.text(), want);
}

// Blocks that serve one area each are prepared one where the other was:
// nothing of a block (its keys, a key with a token, an added line) reaches
// the next one, whether that has more entries or fewer.
TEST(AreaBlockWriterTest, BlocksUsedOnceLeaveNothingToTheNext) {
  vostel::Setup setup;
  setup.access.fill("Normal");
  setup.templates.slots[0].emplace(2048, "group template/tail");
  setup.tails.slots[0].emplace(2048, "group template/tail");
  for (const char* line : {"Area %areanum%", "ACS %access%", "Desc %desc%"}) {
    setup.templates.slots[0]->Append(line);
  }
  setup.tails.slots[0]->Append("End");
  struct Case {
    ExceptionBlock block;
    const char* lines;
  } cases[] = {
      {{"A", {{'-', "ACS"}, {'*', "Desc |new %tag%"}}}, "Area 1\r\nDesc new A\r\nEnd\r\n"},
      {{"B", {{'-', "Desc"}}}, "Area 2\r\nACS Normal\r\nEnd\r\n"},
      {{"C", {{'$', "Desc %tag% |Was %desc%"}, {'+', "Plus"}}},
       "Area 3\r\nACS Normal\r\nDesc d\r\nWas d\r\nPlus\r\nEnd\r\n"},
      {{"D", {{'-', "ACS"}}}, "Area 4\r\nDesc d\r\nEnd\r\n"},
      {{"E", {}}, "Area 5\r\nACS Normal\r\nDesc d\r\nEnd\r\n"},
  };
  AreaList areas;
  std::string want;
  for (const Case& c : cases) {
    setup.exceptions.push_back(c.block);
    AreaRec area;
    area.tag = c.block.mask;
    area.desc = "d";
    area.storage = AS_SQUISH;
    areas.push_back(area);
    want += c.lines;
  }
  StringLineSink out;
  AreaBlockWriter writer(setup, areas, out);
  for (std::size_t a = 0; a < areas.size(); ++a) writer.WriteAreaBlock(a, a);
  EXPECT_EQ(out.text(), want);
}

}  // namespace
}  // namespace vostel
