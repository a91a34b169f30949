/*
 * Builds tables from areas and setup texts made in the code, then compares the rows, idle order
 * lines, finding counts and control file with literal values. Rows() flattens a table into one
 * string, so a single comparison covers position, name, line numbers and exception mask. The
 * expected line numbers count from the top of the setup text, or of the control file for a
 * warning, so adding or removing a line in either moves them.
 */
#include "explain/area_table.h"

#include <gtest/gtest.h>

#include "area_table_fixture.h"
#include "expect_fatal.h"

namespace vostel {
namespace {

using fetest::TableOf;
using fetest::TestArea;

// "pos:name:line:name_line:exception" for each row.
std::string Rows(const AreaTable& table) {
  // An absent number or mask shows as "-", but a missing Maximus name leaves its field empty:
  // "3::-:-:- " is the third area, not written. Each row ends with a space, the last one too.
  std::string out;
  auto number = [](std::optional<std::uint64_t> n) { return n ? std::to_string(*n) : "-"; };
  for (const AreaRow& r : table.rows()) {
    out += std::to_string(r.pos) + ":" + r.name + ":" + number(r.line) + ":" + number(r.name_line) +
           ":" + std::string(r.exception.value_or("-")) + " ";
  }
  return out;
}

const std::string kHead =
    "#groups A\n#template\nMsgArea %areanum%\n ACS x\n Path p\n#end\n#tail\nEnd\n#end\n";

TEST(AreaTableTest, WithoutASetupFileEveryAreaInFileOrder) {
  AreaRec pass = TestArea("PASS");
  pass.storage = AS_PASSTHRU;
  auto table = TableOf({TestArea("B"), pass, TestArea("A", 40)}, std::nullopt);
  EXPECT_FALSE(table->with_setup());
  EXPECT_EQ(Rows(*table), "1::-:-:- 2::-:-:- 3::-:-:- ");
  EXPECT_EQ(table->rows()[1].area.tag, "PASS");
  EXPECT_EQ(table->warning_count(), 0u);
}

TEST(AreaTableTest, WrittenAreasInTheOrderOfTheControlFileThenTheOthers) {
  // Order lines stand on setup lines 10 to 15.
  std::string setup = kHead +
                      "#order\nECHO.*\nLOC.* 100\n@LOC.SYSOP 50\nNONE.* 7\n@NOTHING.*\n*\n#end\n"
                      "#exceptions\nLOC.* +[Desc Extra]\n#end\n";
  AreaRec pass = TestArea("ECHO.PASS");
  pass.storage = AS_PASSTHRU;
  AreaRec odd = TestArea("ECHO.ODD");
  odd.storage = 5;
  auto table = TableOf({TestArea("LOC.SYSOP"), TestArea("ECHO.CHAT"), TestArea("OTHER", 1), pass,
                        odd, TestArea("LOC.TALK"), TestArea("MISC.X")},
                       setup);
  EXPECT_EQ(Rows(*table),
            "2:1:11:-:- 1:50:12:13:LOC.* 6:100:12:12:LOC.* 7:101:16:-:- "
            "3::-:-:- 4::-:-:- 5::-:-:- ");
  EXPECT_EQ(table->rows()[0].order, "ECHO.*");
  std::vector<AreaFate> fates;
  for (const AreaRow& r : table->rows()) fates.push_back(r.fate);
  EXPECT_EQ(fates, (std::vector<AreaFate>{AreaFate::kKept, AreaFate::kKept, AreaFate::kKept,
                                          AreaFate::kKept, AreaFate::kGroupNotIncluded,
                                          AreaFate::kPassthrough, AreaFate::kUnsupportedStorage}));
  // Only ordinary lines count as placing no area.
  ASSERT_EQ(table->idle_lines().size(), 1u);
  EXPECT_EQ(table->idle_lines()[0].line, 14u);
  EXPECT_EQ(table->idle_lines()[0].text, "NONE.* 7");
  EXPECT_EQ(
      table->control_file(),
      "MsgArea 1\r\n ACS x\r\n Path p\r\nEnd\r\nMsgArea 50\r\n ACS x\r\n Path p\r\nDesc Extra\r\n"
      "End\r\nMsgArea 100\r\n ACS x\r\n Path p\r\nDesc Extra\r\nEnd\r\nMsgArea 101\r\n ACS x\r\n"
      " Path p\r\nEnd\r\n");
  EXPECT_EQ(table->warning_count(), 0u);
}

TEST(AreaTableTest, WarningsGoWithTheirArea) {
  AreaRec cut = TestArea("B");
  cut.desc = "Chat; English";
  auto table =
      TableOf({TestArea("A"), cut},
              "#groups *\n#template\nMsgArea %areanum%\n ACS x\n Desc %desc%\n Path p\n#end\n"
              "#tail\n#end\n#order\n*\n");
  ASSERT_EQ(table->rows().size(), 2u);
  // The advisory End of the last block is a note.
  EXPECT_EQ(table->warning_count(), 2u);
  EXPECT_EQ(table->note_count(), 1u);
  // The first block ends at the second MsgArea line; the second at the end.
  ASSERT_EQ(table->rows()[0].warnings.size(), 1u);
  EXPECT_EQ(table->rows()[0].warnings[0].check, "no-end");
  ASSERT_EQ(table->rows()[1].warnings.size(), 2u);
  EXPECT_EQ(table->rows()[1].warnings[0].check, "no-end");
  EXPECT_EQ(table->rows()[1].warnings[1].check, "cut");
  EXPECT_EQ(table->rows()[1].warnings[1].line, 7u);
}

TEST(AreaTableTest, EndsTheRunAsVostelDoes) {
  EXPECT_FATAL(TableOf({TestArea("A", 2)}, kHead + "#order\n*\n"), "no areas to process!");
  // X and x clash because names are compared without regard to case.
  EXPECT_FATAL(TableOf({TestArea("A"), TestArea("B")}, kHead + "#order\nA X\nB x\n"),
               "area name x [B] already used in [A]");
  EXPECT_FATAL(TableOf({TestArea("A")}, kHead + "#order\n@A\n*\n"), "area name missing for [@A]");
}

}  // namespace
}  // namespace vostel
