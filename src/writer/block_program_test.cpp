#include "writer/block_program.h"

#include <gtest/gtest.h>

#include <random>

#include "base/fatal.h"

namespace vostel {
namespace {

PreparedBlock Prepared(std::vector<ExceptionEntry> entries) {
  const ExceptionList list{ExceptionBlock{"*", std::move(entries)}};
  return PrepareBlock(list[0]);
}

TEST(BlockProgramTest, FateOfLineFromItsTextBeforeTheFirstToken) {
  struct Case {
    std::vector<ExceptionEntry> entries;
    std::string line;
    LineFate fate;
  } cases[] = {
      {{{'-', "ACS"}}, "    acs %access%", LineFate::kDropped},
      {{{'-', "Renum Days"}}, "    Renum\tDays %rendays%", LineFate::kDropped},
      {{{'-', "Desc"}}, "MsgArea %areanum%", LineFate::kKept},
      {{{'-', "ACSX"}}, "ACS %access%", LineFate::kDepends},   // the value decides
      {{{'-', "ACSX"}}, "ACS ", LineFate::kKept},              // the line ends first
      {{{'-', "A"}}, "%tag% A", LineFate::kDepends},           // nothing before the token
      {{{'-', "%tag%"}}, "Tag x", LineFate::kDepends},         // the key needs the area
      {{{'$', " |x"}}, "anything %tag%", LineFate::kDropped},  // a key of white space
      {{{'+', "Tag"}}, "Tag %tag%", LineFate::kKept},          // adding has no key
      {{{'-', "X"}, {'-', "%tag%"}}, "Tag", LineFate::kDepends},
      {{{'-', "Ta"}, {'-', "%tag%"}}, "Tag", LineFate::kDropped},  // the search stops
      {{{'-', "Tag"}}, "Tag %bad%", LineFate::kDepends},           // a bad token
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FateOfLine(Prepared(c.entries), CompiledLine(c.line)), c.fate) << c.line;
  }
}

// The block written line by line: every line expanded, the filter asked, the
// added lines after the template. The reference of the program.
std::string LineByLine(const std::vector<CompiledLine>& templ, const PreparedBlock& block,
                       const std::vector<CompiledLine>& tail, const ExpandContext& context) {
  StringLineSink out;
  std::string scratch, line;
  auto write = [&](const std::vector<CompiledLine>& lines) {
    for (const CompiledLine& l : lines) {
      l.ExpandInto(context, line);
      if (!FilterExpandedLine(block, line, context, scratch)) out.WriteLine(line);
    }
  };
  write(templ);
  for (const PreparedEntry& entry : block.entries) {
    if (!entry.added) continue;
    entry.added->ExpandInto(context, line);
    out.WriteLine(line);
  }
  write(tail);
  return out.text();
}

TEST(BlockProgramTest, AgreesWithWritingLineByLine) {
  std::mt19937 rng(77);
  const char* parts[] = {"ACS", "acs", "Desc",  " ",      "\t",        "Renum",    "Days",
                         "x",   "%%",  "%tag%", "%desc%", "%areanum%", "%access%", "%areatype%"};
  auto text = [&](int most) {
    std::string s;
    int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < n; ++i) s += parts[rng() % std::size(parts)];
    return s;
  };
  const char* tags[] = {"ACS", "A.B", "DESC X", "Tag\nfeed"};
  std::array<std::string, 32> access;
  access.fill("Worthy");
  int programs = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<CompiledLine> templ, tail;
    for (int i = static_cast<int>(rng() % 5); i > 0; --i) templ.emplace_back(text(4));
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) tail.emplace_back(text(3));
    std::vector<ExceptionEntry> entries;
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
      char action = "-*$+"[rng() % 4];
      std::string key = rng() % 4 == 0 ? text(2) : std::string(parts[rng() % 7]);
      entries.push_back({action, action == '-' ? key : key + "|" + text(2)});
    }
    PreparedBlock block = Prepared(entries);
    AreaRec area;
    area.tag = tags[rng() % std::size(tags)];
    area.desc = rng() % 2 ? "a desc" : "";
    area.path = "/p";
    area.type = static_cast<std::uint8_t>(rng() % 7);
    area.storage = AS_SQUISH;
    ExpandContext context{area, access, "A1"};

    std::optional<BlockProgram> program = BlockProgram::Build(templ, &block, tail);
    if (!program || !program->Fits(area)) continue;
    ++programs;
    std::string want;
    ASSERT_NO_THROW(want = LineByLine(templ, block, tail, context)) << "round " << round;
    std::string got(program->Bound(context), '\0');
    got.resize(static_cast<std::size_t>(program->Run(context, got.data()) - got.data()));
    ASSERT_EQ(got, want) << "round " << round;
  }
  EXPECT_GT(programs, 1000);  // the comparison is not vacuous
}

TEST(BlockProgramTest, ALineFeedInsideALiteralLineIsWrittenAsCrLf) {
  // A setup file with mixed line ends holds lone line feeds in its lines:
  // they reach the file as CR LF, as the line by line writing gives them.
  std::vector<CompiledLine> templ, tail;
  templ.emplace_back("Style\nPub");
  templ.emplace_back("Tag\n%tag%\n");
  tail.emplace_back("End\n");
  const PreparedBlock block = Prepared({{'+', "Added\nline"}});
  std::optional<BlockProgram> program = BlockProgram::Build(templ, &block, tail);
  ASSERT_TRUE(program);
  AreaRec area;
  area.tag = "T";
  area.storage = AS_MSG;
  std::array<std::string, 32> access;
  ExpandContext context{area, access, "A1"};
  ASSERT_TRUE(program->Fits(area));
  std::string got(program->Bound(context), '\0');
  got.resize(static_cast<std::size_t>(program->Run(context, got.data()) - got.data()));
  EXPECT_EQ(got, "Style\r\nPub\r\nTag\r\nT\r\n\r\nAdded\r\nline\r\nEnd\r\n\r\n");
  EXPECT_EQ(got, LineByLine(templ, block, tail, context));
}

TEST(BlockProgramTest, AreasThatTheProgramCannotWrite) {
  std::vector<CompiledLine> templ;
  templ.emplace_back("Type %areatype%");
  std::optional<BlockProgram> program = BlockProgram::Build(templ, nullptr, {});
  ASSERT_TRUE(program);
  AreaRec area;
  area.tag = "A";
  area.storage = AS_MSG;
  EXPECT_TRUE(program->Fits(area));
  area.type = 5;  // has no word: the line by line writing ends the run there
  EXPECT_FALSE(program->Fits(area));
  area.type = 0;
  area.desc = "two\nlines";  // written with CR LF line by line
  EXPECT_FALSE(program->Fits(area));
  for (std::size_t at = 0; at < 21; ++at) {
    std::string path(21, '\x8b');  // bytes that differ from a line feed in one bit
    area.desc = "";
    area.path = path;
    EXPECT_TRUE(program->Fits(area));
    path[at] = '\n';
    area.path = path;
    EXPECT_FALSE(program->Fits(area)) << at;
  }
  templ.emplace_back("bad %token%");
  EXPECT_FALSE(BlockProgram::Build(templ, nullptr, {}));
}

}  // namespace
}  // namespace vostel
